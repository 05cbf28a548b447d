// The input pass: what one frame's touches publish, which touch wins, presses only in their first
// frame, and the locked manager.
#include <gtest/gtest.h>

#include "controls/ControlsWorld.h"

using namespace iw;
using iw::test::ControlsWorld;
using Phase = Touch::Phase;

namespace {

// With a size of 0.2 the buttons cover x from -0.4 to -0.2 and from 0.2 to 0.4, both with y from 0
// to 0.2. They do not overlap, so a touch point in these tests hits at most one.
const Vector2 kButtonA(-0.3f, 0.1f);
const Vector2 kButtonB(0.3f, 0.1f);
const Vector2 kButtonSize(0.2f, 0.2f);

class InputPassTest : public ::testing::Test {
protected:
    InputPassTest() {
        w.control("ButtonA", kButtonA, kButtonSize);
        w.control("ButtonB", kButtonB, kButtonSize);
        w.frame();
    }
    ControlsWorld w;
};

// What a single touch of this phase on ButtonA must publish: the two global names, empty when
// there is no such event, and the flags in the button's own record.
struct PhaseCase {
    Phase phase;
    const char* clicked;
    const char* clickedUp;
    bool down, up;
};

TEST_F(InputPassTest, EachPhaseGivesItsRecord) {
    const PhaseCase cases[] = {
        {Phase::Began, "ButtonA", "", true, false}, {Phase::Moved, "", "", false, false},
        {Phase::Stationary, "", "", false, false},  {Phase::Ended, "", "ButtonA", false, true},
        {Phase::Canceled, "", "", false, false}, // a cancelled touch is no release
    };
    // Off the button's centre on purpose: the published positions must be those of the touch, not
    // of the control.
    const Vector2 at = kButtonA + Vector2(0.05f, -0.02f);
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        w.frameWith({w.touch(at, c.phase)});
        EXPECT_EQ(InputManager::clickedButton, c.clicked);
        EXPECT_EQ(InputManager::clickedButtonUp, c.clickedUp);
        // The touched control is named in all phases, even for a touch that has ended or was
        // cancelled. Press and release are reported on top of that.
        EXPECT_EQ(InputManager::clickedHoldedObject, "ButtonA");
        ASSERT_EQ(InputManager::touches.size(), 1u);
        const InputTouch* t = InputManager::getTouch("ButtonA");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->clickedButtonDown, c.down);
        EXPECT_EQ(t->clickedButtonUp, c.up);
        EXPECT_TRUE(t->clickedHoldedObject);
        EXPECT_NEAR(t->clickedHoldedObjectPosition.x, at.x, 1e-4f);
        EXPECT_NEAR(t->clickedHoldedObjectPosition.y, at.y, 1e-4f);
        if (c.down) EXPECT_NEAR(t->clickedButtonPosition.x, at.x, 1e-4f);
        if (c.up) EXPECT_NEAR(t->clickedButtonUpPosition.y, at.y, 1e-4f);
    }
}

TEST_F(InputPassTest, TouchesOffTheUiLayerLeaveNothing) {
    w.control("Scenery", Vector2(0, -0.3f), kButtonSize, 0, "Default");
    w.frame();
    // Two ways to miss: the first touch hits a collider on another layer, the second hits nothing,
    // since the buttons end at y = 0.2.
    w.frameWith({w.touch(Vector2(0, -0.3f), Phase::Began), w.touch(Vector2(0, 0.4f), Phase::Began)});
    EXPECT_EQ(InputManager::clickedButton, "");
    EXPECT_EQ(InputManager::clickedHoldedObject, "");
    EXPECT_TRUE(InputManager::touches.empty());
}

TEST_F(InputPassTest, TheLaterTouchWins) {
    const Vector2 first = kButtonA + Vector2(-0.05f, 0);
    const Vector2 second = kButtonA + Vector2(0.05f, 0.03f);
    // Both touches lie on the same button and share one record. The press from the first survives,
    // while the held position is overwritten by the second, which comes later in the list.
    w.frameWith({w.touch(first, Phase::Began), w.touch(second, Phase::Stationary)});
    const InputTouch* t = InputManager::getTouch("ButtonA");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->clickedButtonDown);
    EXPECT_NEAR(t->clickedButtonPosition.x, first.x, 1e-4f);
    EXPECT_NEAR(t->clickedHoldedObjectPosition.x, second.x, 1e-4f);
    // Both touches were made with the default finger id 0, so the 1 here is the place of the
    // winning touch in the frame's list, not the id it came with.
    EXPECT_EQ(t->fingerId, 1);

    w.frameWith({w.touch(kButtonA, Phase::Began), w.touch(kButtonB, Phase::Began)});
    // There is room for one global name, so the last press takes it. The records per button keep
    // both presses, which is why code that handles several fingers should ask getTouch.
    EXPECT_EQ(InputManager::clickedButton, "ButtonB");
    EXPECT_TRUE(InputManager::getTouch("ButtonA")->clickedButtonDown);
    EXPECT_EQ(InputManager::getTouch("ButtonA")->fingerId, 0);
    EXPECT_EQ(InputManager::getTouch("ButtonB")->fingerId, 1);
}

TEST_F(InputPassTest, APressIsReportedOnlyInItsFirstFrame) {
    w.frameWith({w.touch(kButtonA, Phase::Began)});
    EXPECT_EQ(InputManager::clickedButton, "ButtonA");
    for (int i = 0; i < 3; ++i) {
        w.frameWith({w.touch(kButtonA, Phase::Stationary)});
        EXPECT_EQ(InputManager::clickedButton, "");
        EXPECT_FALSE(InputManager::getTouch("ButtonA")->clickedButtonDown);
    }
    // Records last for one pass. With no touch on the button there is none, so getTouch gives null
    // and callers must check for it.
    w.frameWith({});
    EXPECT_EQ(InputManager::getTouch("ButtonA"), nullptr);
}

TEST_F(InputPassTest, ALockedManagerKeepsTheLastPass) {
    w.frameWith({w.touch(kButtonA, Phase::Began)});
    // While locked, neither a new press on ButtonB nor a frame without touches may alter what the
    // last pass published.
    w.manager->isLocked = true;
    w.frameWith({w.touch(kButtonB, Phase::Began)});
    w.frameWith({});
    EXPECT_EQ(InputManager::clickedButton, "ButtonA");
    EXPECT_EQ(InputManager::clickedHoldedObject, "ButtonA");
    ASSERT_NE(InputManager::getTouch("ButtonA"), nullptr);
    EXPECT_EQ(InputManager::getTouch("ButtonB"), nullptr);

    w.manager->isLocked = false;
    // The first pass after unlocking starts from nothing, so the long kept record of ButtonA
    // disappears.
    w.frameWith({w.touch(kButtonB, Phase::Began)});
    EXPECT_EQ(InputManager::clickedButton, "ButtonB");
    EXPECT_EQ(InputManager::getTouch("ButtonA"), nullptr);
}

TEST_F(InputPassTest, AStartingManagerTakesOverAndZeroesTheControls) {
    // Values other than zero, so that the zeroes below can only come from the new manager's start.
    InputManager::roll = InputManager::pitch = InputManager::thrust = 0.5f;
    auto* second = GameObject::create("Input 2")->addComponent<InputManager>();
    w.frame();
    // The newest manager to start becomes the shared instance although the first still exists, and
    // it finds the same UI camera.
    EXPECT_EQ(InputManager::instance.get(), second);
    EXPECT_EQ(InputManager::uiCamera.get(), w.camera);
    EXPECT_EQ(InputManager::roll, 0);
    EXPECT_EQ(InputManager::pitch, 0);
    EXPECT_EQ(InputManager::thrust, 0);
}

} // namespace
