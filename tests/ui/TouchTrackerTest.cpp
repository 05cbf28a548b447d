// Touches between frames: each phase reaches the game, and a touch begins where it went down.
#include <gtest/gtest.h>

#include "backends/sdl/TouchTracker.h"

namespace iw {
namespace {

TEST(TouchTracker, ATouchBeginsWhereItWentDownEvenWhenItMovedBeforeTheFrame) {
    TouchTracker tracker;
    tracker.down(7, Vector2(100, 50), 3);
    tracker.move(7, Vector2(120, 50));
    tracker.move(7, Vector2(180, 60));

    std::vector<Touch> first = tracker.frameTouches();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].phase, Touch::Phase::Began);
    EXPECT_EQ(first[0].fingerId, 3);
    EXPECT_EQ(first[0].position, Vector2(100, 50));

    std::vector<Touch> second = tracker.frameTouches();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].phase, Touch::Phase::Moved);
    EXPECT_EQ(second[0].position, Vector2(180, 60));
    EXPECT_EQ(second[0].deltaPosition, Vector2(80, 10));

    std::vector<Touch> third = tracker.frameTouches();
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].phase, Touch::Phase::Stationary);
}

TEST(TouchTracker, ATapBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
    TouchTracker tracker;
    tracker.down(1, Vector2(10, 10), 5);
    tracker.up(1, Vector2(14, 10));

    std::vector<Touch> first = tracker.frameTouches();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].phase, Touch::Phase::Began);
    EXPECT_EQ(first[0].position, Vector2(10, 10));

    std::vector<Touch> second = tracker.frameTouches();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].phase, Touch::Phase::Ended);
    EXPECT_EQ(second[0].position, Vector2(14, 10));
    EXPECT_EQ(second[0].deltaPosition, Vector2(4, 0));

    EXPECT_TRUE(tracker.frameTouches().empty());
    tracker.move(1, Vector2(0, 0)); // a late move of a finger already gone changes nothing
    EXPECT_TRUE(tracker.frameTouches().empty());
}

} // namespace
} // namespace iw
