// Observes a StageModel for as long as it lives, so a widget that goes away
// never hears from the model again.
#pragma once

#include <functional>

#include "zoriva/ui/StageModel.hpp"

namespace zoriva {

class ModelObservation {
public:
    // `model` must outlive the observation.
    ModelObservation(StageModel& model, std::function<void(StageModel::Field)> onChange);
    ~ModelObservation();
    ModelObservation(const ModelObservation&) = delete;
    ModelObservation& operator=(const ModelObservation&) = delete;

private:
    StageModel& m_model;
    StageModel::ObserverID m_id;
};

}  // namespace zoriva
