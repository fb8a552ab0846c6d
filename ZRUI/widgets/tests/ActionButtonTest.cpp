// A hold is what the presenter did, not what a stalled application saw: a
// short press stays short however late the application gets to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "HoldTicks.hpp"
#include "zoriva/widgets/ActionButton.hpp"

namespace zoriva {
namespace {

class ActionButtonHold : public ::testing::Test {
protected:
    ActionButtonHold() {
        button.setAction({.title = "Go live", .intent = intent::GoLive{}, .requiresHold = true});
        button.resize(120, 32);
        QObject::connect(&button, &ActionButton::triggered, [this](const UserIntent& intent) { fired.push_back(intent); });
    }

    // A left-button event at the button's centre, stamped `inputTime` ms as the window system stamps it.
    void send(QEvent::Type type, std::uint64_t inputTime) {
        const QPointF centre = QRectF(button.rect()).center();
        QMouseEvent event(type, centre, button.mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(inputTime);
        QApplication::sendEvent(&button, &event);
    }
    void advance(double seconds) { clock += seconds; }

    double clock = 1000;
    ActionButton button{[this] { return clock; }};
    std::vector<UserIntent> fired;
};

TEST_F(ActionButtonHold, APressReleasedEarlyInInputTimeFiresNothingAfterAStall) {
    send(QEvent::MouseButtonPress, 50'000);
    advance(0.6);  // the application stalled; the release waits in its queue
    button.pollHold();
    EXPECT_TRUE(fired.empty()) << "a late tick fires nothing";
    send(QEvent::MouseButtonRelease, 50'200);
    EXPECT_TRUE(fired.empty()) << "released after 200 ms of input time";
    EXPECT_FALSE(button.isHolding());
}

TEST_F(ActionButtonHold, AFullHoldInInputTimeFiresOnReleaseEvenIfEveryTickCameLate) {
    send(QEvent::MouseButtonPress, 4'294'967'000u);  // the X time wraps during the hold
    advance(0.7);
    button.pollHold();
    EXPECT_TRUE(fired.empty());
    send(QEvent::MouseButtonRelease, 204);
    EXPECT_EQ(fired, (std::vector<UserIntent>{intent::GoLive{}}));
}

TEST_F(ActionButtonHold, TheFirstTickOnTimeAfterAStallFiresAHoldStillDown) {
    send(QEvent::MouseButtonPress, 7'000);
    advance(0.6);
    button.pollHold();
    EXPECT_TRUE(fired.empty());
    testing::holdFor(button, 0.016, [this](double seconds) { advance(seconds); });
    EXPECT_EQ(fired, (std::vector<UserIntent>{intent::GoLive{}}));
    send(QEvent::MouseButtonRelease, 7'700);
    EXPECT_EQ(fired.size(), 1u) << "and only once";
}

TEST_F(ActionButtonHold, WithoutInputTimesTheReleaseIsTimedOnTheClock) {
    send(QEvent::MouseButtonPress, 0);
    advance(0.3);
    send(QEvent::MouseButtonRelease, 0);
    EXPECT_TRUE(fired.empty());
    send(QEvent::MouseButtonPress, 0);
    advance(0.5);
    send(QEvent::MouseButtonRelease, 0);
    EXPECT_EQ(fired, (std::vector<UserIntent>{intent::GoLive{}}));
}

}  // namespace
}  // namespace zoriva
