// The air lamp: lit red on air, frozen during hold, hollow on the slate,
// crossed in panic, so the state reads without the colour.
#pragma once

#include <QWidget>

#include "zoriva/ui/AirPresentation.hpp"
#include "zoriva/widgets/ZRColor.hpp"

namespace zoriva {

class HUDLamp final : public QWidget {
public:
    explicit HUDLamp(QWidget* parent = nullptr);

    void setLamp(AirPresentation::Lamp lamp, const ZRColorScheme& scheme);
    AirPresentation::Lamp lamp() const { return m_lamp; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AirPresentation::Lamp m_lamp = AirPresentation::Lamp::standby;
    ZRColorScheme m_scheme{};
};

}  // namespace zoriva
