// The spotlit display's readability: a shape in the tone's colour and the
// text ("0.82 readable"); the shape carries the warning for readers who do
// not tell the colours apart.
#pragma once

#include <optional>

#include <QWidget>

#include "zoriva/ui/ReadabilityPresentation.hpp"

namespace zoriva {

class ReadabilityBadge final : public QWidget {
public:
    explicit ReadabilityBadge(QWidget* parent = nullptr);

    // Hidden without a presentation.
    void setPresentation(const std::optional<ReadabilityPresentation>& presentation);
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ReadabilityPresentation> m_presentation;
};

}  // namespace zoriva
