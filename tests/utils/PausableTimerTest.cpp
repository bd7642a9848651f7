/*
 * Tests a timer driven by a manual scheduler that the fixture installs before each test and
 * removes after, so time moves only inside clock.advance and every firing is counted in fired. The
 * cases check that a pause clears the fire date, that a delayed resume fires once at its delay and
 * then returns to the regular interval, that invalid timers ignore every request, and that an
 * action may pause or destroy its own timer while firing.
 */
#include "utils/PausableTimer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PausableTimerTest : public ::testing::Test
{
protected:
    void SetUp() override { Scheduler::setCurrent(&clock); }
    void TearDown() override { Scheduler::setCurrent(nullptr); }

    ManualScheduler clock;
    int fired = 0;
};

TEST_F(PausableTimerTest, PauseAndResumeKeepTheInterval)
{
    PausableTimer timer(1000, true, [this] { ++fired; });
    clock.advance(1000);
    EXPECT_EQ(fired, 1);

    timer.pauseTimer();
    EXPECT_FALSE(timer.fireDateMs());
    clock.advance(10000);
    EXPECT_EQ(fired, 1);

    // The delay is given in seconds: 2.5 becomes a fire date of now + 2500 ms, so firing comes at
    // 2499 + 1 ms, not at the 1000 ms interval.
    timer.resumeTimerAfterTimeInterval(2.5);
    EXPECT_EQ(timer.fireDateMs(), clock.nowMs() + 2500);
    clock.advance(2499);
    EXPECT_EQ(fired, 1);
    clock.advance(1);
    EXPECT_EQ(fired, 2);
    clock.advance(1000); // back on its own interval
    EXPECT_EQ(fired, 3);

    timer.resumeTimer();
    // A plain resume fires on the very next advance, even advance(0), and leaves the interval and
    // repeat flag as built.
    clock.advance(0);
    EXPECT_EQ(fired, 4);
    EXPECT_EQ(timer.intervalMs(), 1000);
    EXPECT_TRUE(timer.repeats());
}

TEST_F(PausableTimerTest, InvalidTimersIgnoreEveryRequest)
{
    PausableTimer timer(1000, true, [this] { ++fired; });
    timer.invalidate();
    timer.pauseTimer();
    timer.resumeTimerAfterTimeInterval(1);
    timer.resumeTimer();
    clock.advance(5000);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer.isValid());
    EXPECT_FALSE(timer.fireDateMs());

    // A one-shot timer is spent once it has fired.
    PausableTimer once(500, false, [this] { ++fired; });
    clock.advance(500);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once.isValid());
    once.resumeTimer();
    clock.advance(1000);
    EXPECT_EQ(fired, 1);

    // A timer whose owner is gone stops for good.
    auto owner = std::make_unique<QObject>();
    PausableTimer owned(100, true, [this] { ++fired; }, owner.get());
    // The owner is destroyed before the resume, so the timer turns invalid and fired stays at the
    // 1 left by the one-shot above.
    owner.reset();
    owned.resumeTimer();
    clock.advance(1000);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(owned.isValid());
}

TEST_F(PausableTimerTest, ActionMayPauseOrDestroyItsTimer)
{
    std::unique_ptr<PausableTimer> timer;
    timer = std::make_unique<PausableTimer>(1000, true, [&] {
        ++fired;
        timer->pauseTimer();
    });
    clock.advance(5000);
    EXPECT_EQ(fired, 1);

    timer = std::make_unique<PausableTimer>(1000, true, [&] {
        ++fired;
        timer.reset();
    });
    clock.advance(5000);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer);

    // A timer destroyed before it fires leaves nothing behind.
    timer = std::make_unique<PausableTimer>(1000, true, [&] { ++fired; });
    timer.reset();
    clock.advance(5000);
    EXPECT_EQ(fired, 2);
}

}
