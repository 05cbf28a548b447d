// The yoke, the throttle lever and the look pad driven by touches through the input pass.
#include <gtest/gtest.h>

#include "controls/ControlsWorld.h"
#include "controls/ShipCameraScript.h"
#include "controls/ThrottleStickScript.h"
#include "controls/TouchpadScript.h"
#include "controls/YokeJoystickScript.h"

using namespace iw;
using iw::test::ControlsWorld;
using iw::test::LogCapture;
using Phase = Touch::Phase;

namespace {

// Centres of the three controls; the tests add offsets to them. The yoke area is 0.3 high, so it
// reaches 0.15 below its centre, and an offset of -0.19 is off it.
const Vector2 kYoke(-0.6f, -0.3f);
const Vector2 kThrottle(0.7f, -0.25f);
const Vector2 kPad(0, 0.2f);

/// The game's layout in miniature: the yoke and the throttle strip in front of a wide look pad.
class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() {
        GameObject* yokeArea = w.control(YokeJoystickScript::recordName, kYoke, Vector2(0.3f, 0.3f));
        knob = GameObject::create("Knob")->transform();
        knob->setParent(yokeArea->transform(), false);
        yoke = yokeArea->addComponent<YokeJoystickScript>();
        // The yoke script moves this transform and needs it on each frame; without it the script
        // logs an error.
        yoke->stick = knob;

        GameObject* strip = w.control(ThrottleStickScript::recordName, kThrottle, Vector2(0.14f, 0.34f));
        GameObject* handle = GameObject::create("Handle");
        // The strip takes the touches while the script sits on the handle and moves it. Keeping
        // the local position puts the handle on the centre of the strip, which is where thrust is
        // zero.
        handle->transform()->setParent(strip->transform(), false);
        throttle = handle->addComponent<ThrottleStickScript>();

        // The pad reaches from -0.1 to 0.5 in height and overlaps the top of the throttle strip,
        // which ends at -0.08. The depth of 0.5 sets the pad behind the other two, so they win
        // there.
        pad = w.control(TouchpadScript::recordName, kPad, Vector2(4, 0.6f), 0.5f)
                  ->addComponent<TouchpadScript>();
        // One frame without touches, so the controls have run before a test sends its first
        // finger.
        w.frame();
    }
    ControlsWorld w;
    YokeJoystickScript* yoke = nullptr;
    Transform* knob = nullptr;
    ThrottleStickScript* throttle = nullptr;
    TouchpadScript* pad = nullptr;
};

// ----- Yoke ---------------------------------------------------------------------------------

struct YokeCase {
    Vector2 offset;
    float roll;
};

TEST_F(ControlsTest, YokeSteersProportionallyToHalfDeflectionThenFully) {
    // The travel is 0.1. Up to half of it the roll is the share of the travel, so 0.04 gives 0.4;
    // past half it is full, so 0.06 gives 1. In the last case the offset is about 0.5025 long, so
    // x shrinks to 0.05 × 0.1 / 0.5025 = 0.00995 and the roll is 0.0995. Without the limit, x
    // alone would give 0.5.
    const YokeCase cases[] = {
        {{0.06f, 0}, 1.0f},       {{0.04f, 0}, 0.4f},     {{-0.04f, 0}, -0.4f},
        {{-0.06f, 0}, -1.0f},     {{0.14f, 0.02f}, 1.0f}, // beyond the travel
        {{0.05f, 0.5f}, 0.0995f}, // far above, on the look pad: the offset is limited first
    };
    for (const YokeCase& c : cases) {
        SCOPED_TRACE(c.offset.x);
        w.press(kYoke, kYoke + c.offset);
        EXPECT_NEAR(InputManager::roll, c.roll, 1e-3f);
        EXPECT_TRUE(yoke->activated);
        // Only x follows the finger, a tenth of the way per frame.
        Vector2 limited = glm::length(c.offset) > 0.1f ? c.offset * (0.1f / glm::length(c.offset)) : c.offset;
        EXPECT_NEAR(knob->localPosition().x, 0.1f * limited.x, 1e-4f);
        EXPECT_EQ(knob->localPosition().y, 0);
        // The finger has to lift so that the next press is a new touch. The knob would glide back
        // by just a tenth in this frame, so it is then put on the centre by hand.
        w.frameWith({});
        knob->setLocalPosition(Vec3::zero);
    }
}

TEST_F(ControlsTest, YokeGlidesHomeWhenReleased) {
    w.press(kYoke, kYoke + Vector2(0.08f, 0));
    // The knob is placed by hand to give round numbers: each frame keeps nine tenths, 0.1 to 0.09
    // to 0.081. The roll does not glide; it drops to 0 in the first frame.
    knob->setLocalPosition(Vector3(0.1f, 0.02f, 0));
    w.frameWith({});
    EXPECT_EQ(InputManager::roll, 0);
    EXPECT_FALSE(yoke->activated);
    EXPECT_NEAR(knob->localPosition().x, 0.09f, 1e-6f);
    EXPECT_NEAR(knob->localPosition().y, 0.018f, 1e-6f);
    w.frameWith({});
    EXPECT_NEAR(knob->localPosition().x, 0.081f, 1e-6f);
}

TEST_F(ControlsTest, ATouchSlidingOntoTheYokeDoesNotTakeIt) {
    // The offset of 0.06 would mean full roll for a finger that had started on the yoke, so a roll
    // of 0 shows that the starting point decides.
    w.press(kPad, kYoke + Vector2(0.06f, 0));
    EXPECT_FALSE(yoke->activated);
    EXPECT_EQ(InputManager::roll, 0);
}

TEST_F(ControlsTest, YokeFingerOffEveryControlKeepsTheSteeringWhileOthersTouch) {
    // A second finger with its own id, resting on the throttle throughout, so that the yoke finger
    // is not the sole touch.
    const Touch throttleFinger = w.touch(kThrottle, Phase::Stationary, 1);
    w.frameWith({w.touch(kYoke, Phase::Began), throttleFinger});
    w.frameWith({w.touch(kYoke + Vector2(0.08f, 0), Phase::Moved), throttleFinger});
    ASSERT_EQ(InputManager::roll, 1);
    // Off every control (below the yoke, off the screen's controls) while the throttle is held.
    w.frameWith({w.touch(kYoke + Vector2(0.08f, -0.19f), Phase::Moved), throttleFinger});
    EXPECT_FALSE(yoke->activated);
    // The yoke is no longer held, but its last roll stays as long as some other control is being
    // touched.
    EXPECT_EQ(InputManager::roll, 1);
    // The throttle finger is gone and the yoke finger is still off the controls, so no control is
    // touched and the roll falls back to 0.
    w.frameWith({w.touch(kYoke + Vector2(0.08f, -0.19f), Phase::Moved)});
    EXPECT_EQ(InputManager::roll, 0);
}

TEST_F(ControlsTest, YokeWithoutKnobReportsTheFailure) {
    yoke->stick = nullptr;
    // Capture begins before the frame. No finger is needed, since the yoke moves its knob even at
    // rest.
    LogCapture log;
    w.frame();
    EXPECT_TRUE(log.contains("error in joystick"));
}

// ----- Throttle -----------------------------------------------------------------------------

struct ThrottleCase {
    float offset;
    float thrust;
    float handleOffset;
};

TEST_F(ControlsTest, ThrottleFollowsTheFingerWithinItsTravel) {
    // The travel is 0.13 each way and thrust is the share of it: 0.065 / 0.13 = 0.5. An offset of
    // 0.16 still lies on the strip but is cut to 0.13, which gives full thrust.
    const ThrottleCase cases[] = {
        {0.16f, 1.0f, 0.13f},
        {-0.16f, -1.0f, -0.13f},
        {0.065f, 0.5f, 0.065f},
        {0, 0, 0},
    };
    for (const ThrottleCase& c : cases) {
        SCOPED_TRACE(c.offset);
        w.press(kThrottle, kThrottle + Vector2(0, c.offset));
        EXPECT_NEAR(InputManager::thrust, c.thrust, 1e-4f);
        // Unlike the yoke's knob, the handle reaches its place within the frame, and its x stays
        // on the strip.
        EXPECT_NEAR(throttle->transform()->position().y, kThrottle.y + c.handleOffset, 1e-5f);
        EXPECT_NEAR(throttle->transform()->position().x, kThrottle.x, 1e-6f);
        // The lever stays where the finger left it, so the next case starts from there. The
        // expected values hold all the same, because thrust depends on where the finger is and not
        // on how far it was dragged.
        w.frameWith({});
    }
}

TEST_F(ControlsTest, ThrottleIsNotSpringLoaded) {
    w.press(kThrottle, kThrottle + Vector2(0, 0.1f));
    const float thrust = InputManager::thrust;
    const float handleY = throttle->transform()->position().y;
    w.frameWith({});
    w.frameWith({});
    EXPECT_FALSE(throttle->activated);
    EXPECT_EQ(InputManager::thrust, thrust);
    EXPECT_EQ(throttle->transform()->position().y, handleY);
    // Nor does a finger that slides onto the strip move it.
    w.press(kPad, kThrottle + Vector2(0, -0.1f));
    // Had the finger been taken, 0.1 below the centre would have turned the thrust from about 0.77
    // to about -0.77.
    EXPECT_EQ(InputManager::thrust, thrust);
}

// ----- Look pad -----------------------------------------------------------------------------

struct LookCase {
    bool zoomed;
    float fieldOfView;
    float afterMove;  // x after one frame of a 64-pixel drag (raw input 50)
    float afterStill; // x after a further frame with the finger still
};

TEST_F(ControlsTest, LookPadFollowsTheFingerAndDecaysWhenItRests) {
    // At 1/40 s frames: follow 9 (zoom: 9 × (fov / 40)²) and decay 10 (zoom: 15) per second.
    const LookCase cases[] = {
        {false, 60, 50 * 0.225f, 50 * 0.225f * 0.75f},
        {true, 40, 50 * 0.225f, 50 * 0.225f * 0.625f},
        {true, 20, 50 * 0.05625f, 50 * 0.05625f * 0.625f},
    };
    GameObject* cameraObject = GameObject::create("MainCamera");
    Camera* camera = cameraObject->addComponent<Camera>();
    auto* shipCamera = cameraObject->addComponent<ShipCameraScript>();
    w.frame();
    const Vector2 start = w.pixel(kPad);
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.fieldOfView);
        // What is left of the last case's look would otherwise add to this one.
        InputManager::lookDirection = Vector2(0, 0);
        shipCamera->isZoomed = c.zoomed;
        camera->fieldOfView = c.fieldOfView;
        w.frameWith({ControlsWorld::touchAtPixel(start, Phase::Began)});
        EXPECT_EQ(InputManager::lookDirection, Vector2(0, 0)); // no jump on touch-down
        w.frameWith({ControlsWorld::touchAtPixel(start + Vector2(64, 0), Phase::Moved)});
        EXPECT_NEAR(InputManager::lookDirection.x, c.afterMove, 1e-3f);
        EXPECT_EQ(InputManager::lookDirection.y, 0);
        // The same point again: the finger is down but has not moved, so the look fades as the
        // table says.
        w.frameWith({ControlsWorld::touchAtPixel(start + Vector2(64, 0), Phase::Stationary)});
        EXPECT_NEAR(InputManager::lookDirection.x, c.afterStill, 1e-3f);
        // Lifting the finger clears the last point, so the next case does not measure its first
        // move from here.
        w.frameWith({ControlsWorld::touchAtPixel(start + Vector2(64, 0), Phase::Ended)});
        EXPECT_EQ(pad->lastTouchPosition, Vec3::zero);
    }
}

TEST_F(ControlsTest, LookPadVerticalIsFasterAndBothAxesAreLimited) {
    const Vector2 start = w.pixel(kPad);
    w.frameWith({ControlsWorld::touchAtPixel(start, Phase::Began)});
    // 72 pixels up: raw 72 × 300 / 720 = 30, smoothed at twice the rate.
    w.frameWith({ControlsWorld::touchAtPixel(start + Vector2(0, 72), Phase::Moved)});
    // Twice 0.225 is 0.45, so the look becomes 13.5, still inside the limit of 20.
    EXPECT_NEAR(InputManager::lookDirection.y, 30 * 0.45f, 1e-3f);
    // 272 pixels down are a raw -113, far more than the limit even after smoothing, and 1200
    // pixels across exceed it as well, so both axes stop at 20 in size.
    w.frameWith({ControlsWorld::touchAtPixel(start + Vector2(1200, -200), Phase::Moved)});
    EXPECT_EQ(InputManager::lookDirection.x, 20);
    EXPECT_EQ(InputManager::lookDirection.y, -20);
}

TEST_F(ControlsTest, AYokeThumbSlidingOntoThePadAfterAPadTouchEndedElsewhereDoesNotJerkTheLook) {
    const Vector2 start = w.pixel(kPad);
    w.frameWith({ControlsWorld::touchAtPixel(start, Phase::Began)});
    w.frameWith({ControlsWorld::touchAtPixel(start + Vector2(40, 0), Phase::Moved)});
    // The pad's finger slides off every control and lifts there: no "Lookpad" record sees it end.
    const Vector2 offEverything = kYoke + Vector2(0.08f, -0.19f);
    // From this frame on the pad has no touch, so it has to forget its last point without having
    // seen the finger lift.
    w.frameWith({w.touch(offEverything, Phase::Moved)});
    w.frameWith({w.touch(offEverything, Phase::Ended)});
    EXPECT_EQ(pad->lastTouchPosition, Vec3::zero) << "no touch on the pad: no previous point";
    InputManager::lookDirection = Vector2(0, 0);
    w.frameWith({w.touch(kYoke, Phase::Began)});
    // The thumb's first point on the pad counts as a starting point. Measured from a point left by
    // the earlier finger, it would swing the look.
    w.frameWith({w.touch(Vector2(kYoke.x, 0.1f), Phase::Moved)}); // up onto the pad
    EXPECT_EQ(InputManager::lookDirection, Vector2(0, 0));
}

TEST_F(ControlsTest, LookPadWithoutUiCameraReportsTheFailure) {
    w.frameWith({w.touch(kPad, Phase::Began)});
    w.manager->isLocked = true; // the record stays
    // Taken away only after the touch has been recorded, because the pad needs this camera when it
    // has a touch to turn into a look direction.
    InputManager::uiCamera = nullptr;
    LogCapture log;
    w.frame();
    EXPECT_TRUE(log.contains("error in lookpad"));
}

} // namespace
