// The air state's lamp: lit, frozen, standby or blanked, told apart by shape
// as well as colour (a filled dot, pause bars, a ring, a struck-out dot).
#pragma once

#include <QWidget>

#include "zoriva/ui/AirPresentation.hpp"

namespace zoriva {

class AirLamp : public QWidget {
public:
    explicit AirLamp(QWidget* parent = nullptr);

    void setLamp(AirPresentation::Lamp lamp);
    AirPresentation::Lamp lamp() const { return m_lamp; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AirPresentation::Lamp m_lamp = AirPresentation::Lamp::standby;
};

}  // namespace zoriva
