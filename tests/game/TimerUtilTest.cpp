/*
 * Tests the duration text and the countdown timer, which runs on game time. The countdown tests
 * start a timer, advance the world's time and ask whether it has finished, with pause, reset and a
 * second start in between. Pausing acts on game time as a whole, so it holds a running timer
 * without a call on the timer.
 */
#include <gtest/gtest.h>

#include "game/TimerUtil.h"
#include "platform/time.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

TEST(TimerUtilText, DurationsReadAsMinutesAndSecondsWithUnpaddedHours) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded: 59.9 gives 00:59. 3725 is 3600 + 2 * 60 + 5, so it reads
    // 1:02:05.
    for (const Case& c : {Case{0, "00:00"}, Case{75.4f, "01:15"}, Case{3725, "1:02:05"}, Case{59.9f, "00:59"},
                          Case{3600, "1:00:00"}, Case{3599.5f, "59:59"}, Case{36000, "10:00:00"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TimerUtil::timeToString(c.seconds), c.text);
    }
}

TEST(TimerUtilCountdown, SecondStartWhileRunningIsRefusedAndKeepsTheFirstEnd) {
    test::TestWorld w;
    w.seconds(1);
    TimerUtil timer;
    ASSERT_TRUE(timer.startTimer(2));
    // The stop time is a point in game time, not a duration: started at about 1 for 2 seconds, it
    // ends at about 3.
    const float end = timer.timerStopTime;
    EXPECT_FLOAT_EQ(end, Time::time() + 2);

    w.seconds(0.5);
    // Accepting this start at about 1.5 would move the end to 3.5.
    EXPECT_FALSE(timer.startTimer(2));
    EXPECT_EQ(timer.timerStopTime, end);
}

TEST(TimerUtilCountdown, FinishesOnceItsGameTimeHasPassedAndThenStops) {
    test::TestWorld w;
    w.frame();
    TimerUtil timer;
    EXPECT_TRUE(timer.isTimeFinished()) << "a timer that is not running reports finished";

    timer.startTimer(1);
    w.seconds(0.9);
    EXPECT_FALSE(timer.isTimeFinished());
    // 0.9 + 0.2 = 1.1 seconds, just past the end.
    w.seconds(0.2);
    EXPECT_TRUE(timer.isTimeFinished());
    // A stop time of 0 goes with a timer that is not running.
    EXPECT_EQ(timer.timerStopTime, 0.0f);
    EXPECT_TRUE(timer.startTimer(1)) << "a finished timer can start again";
}

TEST(TimerUtilCountdown, PausedGameHoldsTheCountdown) {
    test::TestWorld w;
    TimerUtil timer;
    timer.startTimer(1);
    TimerUtil::pause();
    EXPECT_TRUE(TimerUtil::paused());
    // Five times the countdown's length passes in frames, but game time does not move.
    w.seconds(5);
    EXPECT_FALSE(timer.isTimeFinished());

    TimerUtil::release();
    EXPECT_FALSE(TimerUtil::paused());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    w.seconds(1.1);
    EXPECT_TRUE(timer.isTimeFinished());
}

TEST(TimerUtilCountdown, ResetStopsARunningCountdown) {
    test::TestWorld w;
    w.frame();
    TimerUtil timer;
    timer.startTimer(10);
    // Without the reset, the second start would be refused as long as the ten seconds last.
    timer.reset();
    EXPECT_TRUE(timer.isTimeFinished());
    EXPECT_TRUE(timer.startTimer(10));
}

} // namespace
} // namespace iw
