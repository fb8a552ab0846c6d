// The pump on virtual time: the test pushes raw input as the reader thread
// would and runs the main loop's turns with the ManualScheduler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "zoriva/control/RawInputPump.hpp"
#include "zoriva/foundation/ManualScheduler.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counts the wakes the pump posts.
class CountingScheduler final : public Scheduler {
public:
    ManualScheduler manual;
    int posts = 0;

    void post(Task task) override {
        ++posts;
        manual.post(std::move(task));
    }
    TimerID after(double delay, Task task) override { return manual.after(delay, std::move(task)); }
    TimerID repeat(double interval, Task task) override {
        return manual.repeat(interval, std::move(task));
    }
    void cancel(TimerID timer) override { manual.cancel(timer); }
    double now() const override { return manual.now(); }
    std::unique_ptr<Watch> watch(int descriptor, std::function<bool()> drain) override {
        return manual.watch(descriptor, std::move(drain));
    }
    void advance(double seconds) { manual.advance(seconds); }
    void runPending() { manual.runPending(); }
    std::size_t pendingCount() const { return manual.pendingCount(); }
};

class RawInputPumpTest : public ::testing::Test {
protected:
    RawInputPumpTest() {
        pump.start([this](ActivityInput input) { inputs.push_back(input); });
    }

    CountingScheduler scheduler;
    bool buttonPressed = false;
    RawInputPump pump{scheduler, [this] { return buttonPressed; }};
    std::vector<ActivityInput> inputs;
};

TEST_F(RawInputPumpTest, DeliversEachKindOncePerTurnInAFixedOrder) {
    for (const RawInput input : {RawInput::buttonRelease, RawInput::scroll, RawInput::motion,
                                 RawInput::buttonPress, RawInput::scroll, RawInput::buttonPress}) {
        pump.push(input);
    }
    EXPECT_EQ(scheduler.pendingCount(), 1u);  // one wake for all of them
    scheduler.runPending();
    EXPECT_THAT(inputs, ElementsAre(ActivityInput::mouseDown, ActivityInput::mouseMoved,
                                    ActivityInput::scrolled, ActivityInput::mouseUp));
}

TEST_F(RawInputPumpTest, AMoveWithAButtonHeldIsADrag) {
    buttonPressed = true;
    pump.push(RawInput::motion);
    scheduler.runPending();
    EXPECT_THAT(inputs, ElementsAre(ActivityInput::mouseDragged));
}

TEST_F(RawInputPumpTest, AFloodOfMotionWakesTheMainThreadAtMostOncePerInterval) {
    // 10,000 raw moves a second for one second, the main loop turning after each.
    for (int i = 0; i < 10'000; ++i) {
        pump.push(RawInput::motion);
        EXPECT_LE(scheduler.pendingCount(), 1u);
        scheduler.advance(0.0001);
    }
    scheduler.advance(RawInputPump::motionInterval);
    const auto moves = std::count(inputs.begin(), inputs.end(), ActivityInput::mouseMoved);
    EXPECT_GE(moves, 59);
    EXPECT_LE(moves, 62);
    EXPECT_LE(scheduler.posts, moves + 1)
        << "a waiting move is carried by its timer, not by more wakes";
}

TEST_F(RawInputPumpTest, AMoveTooSoonArrivesWhenItsIntervalEnds) {
    pump.push(RawInput::motion);
    scheduler.runPending();
    scheduler.advance(0.005);
    pump.push(RawInput::motion);
    pump.push(RawInput::keyPress);
    scheduler.runPending();
    EXPECT_THAT(inputs, ElementsAre(ActivityInput::mouseMoved))
        << "the key went through, the move waits";
    scheduler.advance(RawInputPump::motionInterval - 0.005 - 0.001);
    EXPECT_EQ(inputs.size(), 1u);
    scheduler.advance(0.001);
    EXPECT_THAT(inputs, ElementsAre(ActivityInput::mouseMoved, ActivityInput::mouseMoved));
}

TEST_F(RawInputPumpTest, KeyPressesAreTimedWhenTheMainThreadReceivesThem) {
    EXPECT_TRUE(std::isinf(pump.secondsSinceLastKeyDown()));
    scheduler.advance(2);
    pump.push(RawInput::keyPress);
    scheduler.runPending();
    scheduler.advance(0.25);
    EXPECT_DOUBLE_EQ(pump.secondsSinceLastKeyDown(), 0.25);
    EXPECT_THAT(inputs, IsEmpty()) << "typing is polled, not delivered";
}

TEST_F(RawInputPumpTest, NothingArrivesAfterStopEvenIfAlreadyOnItsWay) {
    pump.push(RawInput::motion);
    scheduler.runPending();
    pump.push(RawInput::buttonPress);
    scheduler.advance(0.001);
    pump.push(RawInput::motion);  // waits for the motion timer
    pump.stop();
    pump.push(RawInput::scroll);
    scheduler.advance(1);
    EXPECT_THAT(inputs, ElementsAre(ActivityInput::mouseMoved, ActivityInput::mouseDown));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(RawInputPumpTest, AStopFromInsideADeliveryEndsTheTurn) {
    pump.start([this](ActivityInput input) {
        inputs.push_back(input);
        pump.stop();
    });
    pump.push(RawInput::buttonPress);
    pump.push(RawInput::buttonRelease);
    scheduler.runPending();
    EXPECT_THAT(inputs, ElementsAre(ActivityInput::mouseDown));
}

TEST_F(RawInputPumpTest, PushesFromAnotherThreadAllArrive) {
    std::thread reader([this] {
        for (int i = 0; i < 1000; ++i)
            pump.push(i % 2 ? RawInput::buttonPress : RawInput::buttonRelease);
    });
    reader.join();
    scheduler.runPending();
    EXPECT_THAT(inputs, ElementsAre(ActivityInput::mouseDown, ActivityInput::mouseUp));
}

TEST(RawInputPump, AWakeOutlivingThePumpDoesNothing) {
    ManualScheduler scheduler;
    std::vector<ActivityInput> inputs;
    {
        RawInputPump pump(scheduler, [] { return false; });
        pump.start([&](ActivityInput input) { inputs.push_back(input); });
        pump.push(RawInput::buttonPress);
    }
    scheduler.runPending();
    EXPECT_THAT(inputs, IsEmpty());
}

}  // namespace
}  // namespace zoriva
