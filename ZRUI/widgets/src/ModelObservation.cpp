/*
 * Ties an observer registration to this object's lifetime: the callback is observed on
 * construction and removed by id on destruction. The model must outlive this object.
 */
#include "zoriva/widgets/ModelObservation.hpp"

#include <utility>

namespace zoriva {

ModelObservation::ModelObservation(StageModel& model, std::function<void(StageModel::Field)> onChange)
    : m_model(model), m_id(model.observe(std::move(onChange))) {}

ModelObservation::~ModelObservation() { m_model.removeObserver(m_id); }

}  // namespace zoriva
