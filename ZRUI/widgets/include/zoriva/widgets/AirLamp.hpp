// The air state's lamp: lit, frozen, standby or blanked, told apart by shape
// as well as colour. Solid lamps (the popover and the main window) fill the
// dot and mark it with pause bars or a strike; outlined lamps (the HUD, small
// over any picture) draw a ring with a centre dot or a slash. Colours come
// from the appearance the lamp's window was given.
#pragma once

#include <QWidget>

#include "zoriva/ui/AirPresentation.hpp"

namespace zoriva {

class AirLamp : public QWidget {
public:
    enum class Style { solid, outlined };

    explicit AirLamp(Style style, QWidget* parent = nullptr);

    void setLamp(AirPresentation::Lamp lamp);
    AirPresentation::Lamp lamp() const { return m_lamp; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    AirPresentation::Lamp m_lamp = AirPresentation::Lamp::standby;
};

}  // namespace zoriva
