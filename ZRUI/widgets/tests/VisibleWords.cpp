/*
 * Collects the texts a user can see under a widget: label texts, button texts, the current item of
 * each combo box and group box titles.
 */
#include "VisibleWords.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace zoriva::testing {

namespace {

// Empty texts are skipped, so blank labels never show up as words.
void add(std::vector<std::string>& words, const QString& text) {
    if (!text.isEmpty()) words.push_back(text.toStdString());
}

}  // namespace

std::vector<std::string> visibleWords(const QWidget& root) {
    std::vector<std::string> words;
    // findChildren searches the whole tree, and isVisibleTo judges visibility relative to root, so
    // words are found even while root itself is hidden; they come in tree order, not screen order.
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) add(words, label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) add(words, button->text());
        if (const auto* menu = qobject_cast<const QComboBox*>(widget)) add(words, menu->currentText());
        if (const auto* group = qobject_cast<const QGroupBox*>(widget)) add(words, group->title());
    }
    return words;
}

}  // namespace zoriva::testing
