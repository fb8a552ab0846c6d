// The global hotkeys: what each does, its keys, and, in the warning colour,
// why it may not work. With a recorder, clicking a line's keys records the
// next combination pressed (Esc alone keeps the keys) and hands it to the
// recorder, whose refusal shows on that line until the next recording.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QGridLayout>
#include <QPushButton>
#include <QWidget>

#include "zoriva/control/KeyCombination.hpp"
#include "zoriva/ui/KeymapEntry.hpp"

namespace zoriva {

struct KeyRecorder {
    // The key position of a key event; the default reads Qt's key as on a US keyboard.
    std::function<std::optional<KeyCode>(const QKeyEvent&)> keyOf{};
    // True while a combination is being recorded, false when that ends.
    std::function<void(bool)> recording{};
    // Keeps `combination` for line `index`; the words of why it did not, none when it did.
    std::function<std::optional<std::string>(std::size_t index, const KeyCombination& combination)> record{};
};

class KeymapView : public QWidget {
public:
    explicit KeymapView(QWidget* parent = nullptr);

    void setEntries(const std::vector<KeymapEntry>& entries);
    void setRecorder(KeyRecorder recorder);

    // The line being recorded, if any.
    std::optional<std::size_t> recordingLine() const { return m_recording; }
    QPushButton* keysButton(std::size_t index) const;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void startRecording(std::size_t index);
    void stopRecording();
    void rebuild();

    QGridLayout* m_grid;
    std::vector<KeymapEntry> m_entries;
    std::vector<QPushButton*> m_keys;
    KeyRecorder m_recorder;
    std::optional<std::size_t> m_recording;
    std::optional<std::pair<std::size_t, std::string>> m_refusal;  // the line and its words
};

}  // namespace zoriva
