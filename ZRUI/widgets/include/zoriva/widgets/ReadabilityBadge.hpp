// The readability badge: "0.82 readable" after a small shape (circle,
// diamond, square or ring) in the tone's colour, so the warning does not
// rest on colour alone. Hidden when the display has no badge.
#pragma once

#include <optional>

#include <QLabel>

#include "zoriva/ui/ReadabilityPresentation.hpp"

namespace zoriva {

class ReadabilityBadge : public QLabel {
public:
    explicit ReadabilityBadge(QWidget* parent = nullptr);

    void setPresentation(const std::optional<ReadabilityPresentation>& presentation);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ReadabilityPresentation> m_presentation;
};

}  // namespace zoriva
