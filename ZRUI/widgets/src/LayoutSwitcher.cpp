/*
 * Offers the five stage layouts as a row of toggle segments, with a summary of the current layout
 * and a desk lift checkbox beneath. Refresh copies the layout and lift state from every snapshot
 * notification. Clicks send SetLayout or SetDeskLift and leave the final state to the model.
 */
#include "zoriva/widgets/LayoutSwitcher.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "zoriva/ui/LayoutWords.hpp"
#include "zoriva/ui/MainWindowWords.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

// Segments appear left to right in this order.
constexpr std::array<LayoutKind, 5> layouts{LayoutKind::desk, LayoutKind::spotlight, LayoutKind::split,
                                            LayoutKind::inset, LayoutKind::solo};

// The style draws a checked button a shade darker than the others, which on
// a dark window cannot be told apart: the current layout is filled with the
// accent instead.
class Segment : public QPushButton {
public:
    Segment(const QString& text, QWidget* parent) : QPushButton(text, parent) { setCheckable(true); }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!isChecked()) {
            QPushButton::paintEvent(event);
            return;
        }
        const ZRColorScheme colors = ZRColor::of(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The 1.5 inset keeps the 1.5-wide focus outline inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        painter.fillPath(shape, colors.accent);
        if (hasFocus()) painter.strokePath(shape, QPen(colors.ink, 1.5));
        painter.setPen(colors.onAccent);
        // Text is drawn in the colour meant for use on the accent fill.
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

LayoutSwitcher::LayoutSwitcher(StageModel& model, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_summary(new QLabel(this)),
      m_lift(new QCheckBox(qt(MainWindowWords::liftTitle), this)),
      m_observation(model, [this](StageModel::Field field) {
          // Only snapshot changes matter here.
          if (field == StageModel::Field::snapshot) refresh();
      }) {
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (const LayoutKind layout : layouts) {
        auto* segment = new Segment(qt(title(layout)), this);
        segment->setToolTip(qt(summary(layout)));
        segment->setAccessibleDescription(qt(summary(layout)));
        connect(segment, &QPushButton::clicked, this, [this, layout] {
            // Qt flips a checkable button on click, so clicking the current segment would uncheck
            // it. The refresh restores the checks from the snapshot before the intent goes out.
            refresh();
            m_model.send(intent::SetLayout{layout});
        });
        segments->addWidget(segment);
        // Segments are indexed by the enum's integer value, so m_segments must cover each value in
        // layouts.
        m_segments[std::size_t(layout)] = segment;
    }
    m_summary->setFont(ZRType::caption(font()));
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    m_lift->setToolTip(qt(MainWindowWords::liftHelp));
    m_lift->setAccessibleDescription(qt(MainWindowWords::liftHelp));
    connect(m_lift, &QCheckBox::clicked, this, [this](bool enabled) {
        // As with the segments, the box is reset to the model's value until the model applies the
        // change.
        refresh();
        m_model.send(intent::SetDeskLift{enabled});
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ZRDesign::spacingTight);
    column->addLayout(segments);
    column->addWidget(m_summary);
    column->addSpacing(ZRDesign::spacingTight);
    column->addWidget(m_lift);
    refresh();
}

void LayoutSwitcher::refresh() {
    const StageSnapshot& snapshot = m_model.snapshot();
    for (const LayoutKind layout : layouts) m_segments[std::size_t(layout)]->setChecked(layout == snapshot.layout);
    m_summary->setText(qt(summary(snapshot.layout)));
    m_lift->setChecked(snapshot.isDeskLiftOn);
}

}  // namespace zoriva
