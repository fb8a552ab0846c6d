// A model with three displays and the helpers the HUD and tally tests share:
// intents sent are recorded, time is virtual, clicks are real Qt events.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/foundation/MemorySettingsStore.hpp"
#include "zoriva/ui/StageModel.hpp"

namespace zoriva::testing {

// Tiles sit side by side at 1920×1080 each: number 2 gets colour index 1 and a desk frame starting
// at x = 1920.
inline DisplayTile displayTile(const char* id, std::int64_t number, TileRole role) {
    DisplayTile tile;
    tile.id = DisplayID(id);
    tile.number = number;
    tile.name = std::string("Monitor ") + id;
    tile.colorIndex = number - 1;
    // Every role except off counts as shared.
    tile.isShared = role != TileRole::off;
    tile.role = role;
    tile.deskFrame = {double(number - 1) * 1920, 0, 1920, 1080};
    return tile;
}

inline DisplayDescriptor descriptorOf(const DisplayTile& tile) {
    DisplayDescriptor display;
    display.id = tile.id;
    // Display 1 gets id 101 and is the only main display.
    display.cgDisplayID = std::uint32_t(100 + tile.number);
    display.name = tile.name;
    display.frame = tile.deskFrame;
    display.isMain = tile.number == 1;
    return display;
}

// Display 1 spotlit and readable, 2 as context, 3 never shared.
inline StageSnapshot threeDisplays(AirState air) {
    StageSnapshot snapshot;
    snapshot.air = air;
    DisplayTile spotlight = displayTile("left", 1, TileRole::spotlight);
    spotlight.pxPerPt = 0.82;
    DisplayTile context = displayTile("middle", 2, TileRole::context);
    context.pxPerPt = 0.31;
    DisplayTile locked = displayTile("right", 3, TileRole::off);
    locked.isNeverShare = true;
    snapshot.tiles = {spotlight, context, locked};
    snapshot.spotlight = spotlight.id;
    return snapshot;
}

class DirectorFixture : public ::testing::Test {
protected:
    DirectorFixture() {
        // Intents are recorded instead of acted on, so tests inspect sent.
        model.setSendHandler([this](const UserIntent& intent) { sent.push_back(intent); });
    }

    void setAir(AirState air) {
        // Copies the current snapshot so that only the air state changes.
        StageSnapshot snapshot = model.snapshot();
        snapshot.air = air;
        model.setSnapshot(snapshot);
    }

    ManualScheduler scheduler{100};
    MemorySettingsStore settings;
    StageModel model;
    std::vector<UserIntent> sent;
};

inline void sendMouse(QWidget& widget, QEvent::Type type, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF local = QRectF(widget.rect()).center();
    // A press reports the left button held, and a release reports no button held, as a real
    // release does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, local, widget.mapToGlobal(local), Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(&widget, &event);
}

inline void press(QWidget& widget) { sendMouse(widget, QEvent::MouseButtonPress); }
inline void release(QWidget& widget) { sendMouse(widget, QEvent::MouseButtonRelease); }

inline void click(QWidget& widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sendMouse(widget, QEvent::MouseButtonPress, modifiers);
    // Both events carry the same modifiers, so a shift-click is a shift-press followed by a
    // shift-release.
    sendMouse(widget, QEvent::MouseButtonRelease, modifiers);
}

// Every text a person sees in `root`: labels (the readability badge is one) and button titles, sorted.
inline std::vector<std::string> visibleTexts(const QWidget& root) {
    std::vector<std::string> texts;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        // isVisibleTo asks relative to root, so the check works even when root itself was never
        // shown.
        if (!widget->isVisibleTo(&root)) continue;
        QString text;
        // Text comes from labels and buttons only; other widgets yield an empty text and are
        // skipped.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
        if (!text.isEmpty()) texts.push_back(text.toStdString());
    }
    // Sorted so the result does not depend on child order.
    std::sort(texts.begin(), texts.end());
    return texts;
}

}  // namespace zoriva::testing
