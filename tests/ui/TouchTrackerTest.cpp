// Touches between frames: each phase reaches the game, and a touch begins where it went down.
#include <gtest/gtest.h>

#include "backends/sdl/TouchTracker.h"

namespace iw {
namespace {

/// The one touch the next frame sees (a failed expectation if there is not exactly one).
Touch onlyTouch(TouchTracker& tracker) {
    std::vector<Touch> touches = tracker.frameTouches();
    EXPECT_EQ(touches.size(), 1u);
    return touches.empty() ? Touch{} : touches.front();
}

TEST(TouchTracker, ATouchBeginsWhereItWentDownEvenWhenItMovedBeforeTheFrame) {
    TouchTracker tracker;
    tracker.down(7, Vector2(100, 50), 3);
    tracker.move(7, Vector2(120, 50));
    tracker.move(7, Vector2(180, 60));

    const Touch first = onlyTouch(tracker);
    EXPECT_EQ(first.phase, Touch::Phase::Began);
    EXPECT_EQ(first.fingerId, 3);
    EXPECT_EQ(first.position, Vector2(100, 50));

    const Touch second = onlyTouch(tracker);
    EXPECT_EQ(second.phase, Touch::Phase::Moved);
    EXPECT_EQ(second.position, Vector2(180, 60));
    EXPECT_EQ(second.deltaPosition, Vector2(80, 10));

    EXPECT_EQ(onlyTouch(tracker).phase, Touch::Phase::Stationary);
}

TEST(TouchTracker, ATapBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
    TouchTracker tracker;
    tracker.down(1, Vector2(10, 10), 5);
    tracker.up(1, Vector2(14, 10));

    const Touch first = onlyTouch(tracker);
    EXPECT_EQ(first.phase, Touch::Phase::Began);
    EXPECT_EQ(first.position, Vector2(10, 10));

    const Touch second = onlyTouch(tracker);
    EXPECT_EQ(second.phase, Touch::Phase::Ended);
    EXPECT_EQ(second.position, Vector2(14, 10));
    EXPECT_EQ(second.deltaPosition, Vector2(4, 0));

    EXPECT_TRUE(tracker.frameTouches().empty());
    tracker.move(1, Vector2(0, 0)); // a late move of a finger already gone changes nothing
    EXPECT_TRUE(tracker.frameTouches().empty());
}

} // namespace
} // namespace iw
