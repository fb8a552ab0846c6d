/*
 * Shows one grid row per keymap entry: a title, a keys button and an optional warning. With a
 * record callback set, clicking a keys button starts recording that row. The next non-modifier key
 * press stops recording and hands the combination to record, which may return refusal text. That
 * text replaces the row's warning until the next recording starts. Escape alone, or a loss of
 * focus, ends recording with the keys unchanged. The recording callback hears when recording
 * starts and stops. Each state change rebuilds the whole grid.
 */
#include "zoriva/widgets/KeymapView.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

#include "zoriva/ui/MainWindowWords.hpp"
#include "zoriva/widgets/QtKeyPosition.hpp"
#include "zoriva/widgets/QtText.hpp"
#include "zoriva/widgets/ZRColor.hpp"
#include "zoriva/widgets/ZRDesign.hpp"
#include "zoriva/widgets/ZRType.hpp"

namespace zoriva {

namespace {

// These keys never end a recording, so the user can hold a modifier before pressing the main key.
bool isModifierOnly(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr || key == Qt::Key_unknown;
}

}  // namespace

KeymapView::KeymapView(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(ZRDesign::spacingWide);
    m_grid->setVerticalSpacing(ZRDesign::spacingTight);
    setFocusPolicy(Qt::ClickFocus);
    // The default mapping reads the Qt key as a US keyboard position.
    m_recorder.keyOf = [](const QKeyEvent& event) { return usKeyPosition(event.key()); };
}

void KeymapView::setEntries(const std::vector<KeymapEntry>& entries) {
    m_entries = entries;
    // Recording is dropped when the entry list no longer reaches the row being recorded.
    if (m_recording && *m_recording >= m_entries.size()) stopRecording();
    rebuild();
}

void KeymapView::setRecorder(KeyRecorder recorder) {
    // A recorder without a keyOf keeps the current mapping.
    if (!recorder.keyOf) recorder.keyOf = m_recorder.keyOf;
    m_recorder = std::move(recorder);
    rebuild();
}

QPushButton* KeymapView::keysButton(std::size_t index) const {
    return index < m_keys.size() ? m_keys[index] : nullptr;
}

// The old line widgets go later: the click being handled may come from one.
void KeymapView::rebuild() {
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_keys.clear();
    const ZRColorScheme colors = ZRColor::of(*this);
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        const KeymapEntry& entry = m_entries[index];
        const int row = int(index);
        auto* title = new QLabel(qt(entry.title), this);
        // Comparing the optional with an index is false when nothing is recording.
        const bool recording = m_recording == index;
        auto* keys = new QPushButton(qt(recording ? std::string(MainWindowWords::keysRecording) : entry.keys), this);
        keys->setFont(ZRType::code(font()));
        keys->setFlat(!recording);
        // The button never takes focus. Key presses during recording reach the view, and focus
        // moving to a button would end the recording through focusOutEvent.
        keys->setFocusPolicy(Qt::NoFocus);
        keys->setToolTip(m_recorder.record ? qt(MainWindowWords::keysChangeHelp) : QString());
        connect(keys, &QPushButton::clicked, this, [this, index] { startRecording(index); });
        m_keys.push_back(keys);
        // Shown at once: a layout shows a new child of a visible parent only on the next turn of the loop.
        title->show();
        keys->show();
        m_grid->addWidget(title, row, 0);
        m_grid->addWidget(keys, row, 1, Qt::AlignLeft);
        const std::optional<std::string> warning =
            m_refusal && m_refusal->first == index ? std::optional(m_refusal->second) : entry.conflict;
        if (warning) {
            auto* conflict = new QLabel(qt(*warning), this);
            conflict->setFont(ZRType::caption(font()));
            QPalette warn;
            warn.setColor(QPalette::WindowText, colors.warn);
            conflict->setPalette(warn);
            conflict->show();
            m_grid->addWidget(conflict, row, 2);
        }
    }
    // Only the title column stretches, so the keys and warning columns keep their natural widths.
    m_grid->setColumnStretch(0, 1);
}

void KeymapView::startRecording(std::size_t index) {
    // Does nothing without a record callback or when the row is already recording. Switching rows
    // does not repeat recording(true).
    if (!m_recorder.record || m_recording == index) return;
    const bool wasRecording = m_recording.has_value();
    m_recording = index;
    m_refusal.reset();
    rebuild();
    // The view needs focus to receive the key press and to notice focus leaving.
    setFocus(Qt::OtherFocusReason);
    if (!wasRecording && m_recorder.recording) m_recorder.recording(true);
}

void KeymapView::stopRecording() {
    if (!m_recording) return;
    m_recording.reset();
    if (m_recorder.recording) m_recorder.recording(false);
}

void KeymapView::keyPressEvent(QKeyEvent* event) {
    // Outside recording, or for a lone modifier, the key is handled as usual.
    if (!m_recording || isModifierOnly(event->key())) return QWidget::keyPressEvent(event);
    event->accept();
    const std::size_t index = *m_recording;
    const HotkeyModifiers modifiers = hotkeyModifiers(event->modifiers());
    const std::optional<KeyCode> key = m_recorder.keyOf(*event);
    // Recording ends, and recording(false) runs, before record is called.
    stopRecording();
    // Only Escape with no modifiers cancels; Ctrl+Escape, for example, is recorded.
    const bool keeps = event->key() == Qt::Key_Escape && modifiers == HotkeyModifiers{};
    if (!keeps && key) {
        // A refusal is remembered with its row index so rebuild shows it on that row.
        if (auto refusal = m_recorder.record(index, {*key, modifiers})) m_refusal = {index, std::move(*refusal)};
    }
    rebuild();
}

// Clicking elsewhere ends the recording with the keys unchanged.
void KeymapView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (!m_recording) return;
    stopRecording();
    rebuild();
}

// The conflict's colour belongs to the appearance.
void KeymapView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // An empty list has no warning labels to recolour.
    if (event->type() == QEvent::PaletteChange && !m_entries.empty()) rebuild();
}

}  // namespace zoriva
