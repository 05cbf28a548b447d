// The keyboard works the on-screen controls through touches on them, without a window.
#include <gtest/gtest.h>

#include "backends/sdl/VirtualControls.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

constexpr float kFrame = 1.0f / 40.0f;

// Each test holds keys, calls update() once per frame and reads the returned touches back as
// offsets from the control they press. Finger offsets from kFirstFingerId are 0 for the yoke, 1
// for the throttle and 2 for the look pad.
class VirtualControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderTypes();
        registerPhysicsTypes();
        Screen::setSize(1280, 720);
        GameObject* camObject = GameObject::create("UICamera");
        camObject->transform()->setPosition(Vector3(0, 100, -1));
        cam = camObject->addComponent<Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 0.5f;
        // onPlane() looks the controls up by these names, and the offsets the tests expect are
        // measured from these centres. The throttle's box is 0.34 high, so it reaches 0.17 above
        // its centre and the lever's stop at 0.13 lies inside it.
        control("YokeJoystick", Vector3(-0.66f, 99.71f, 0), Vector3(0.34f, 0.32f, 0.05f));
        control("ThrottleBack", Vector3(0.76f, 99.75f, 0), Vector3(0.14f, 0.34f, 0.05f));
        control("Lookpad", Vector3(0, 100.19f, 0.5f), Vector3(4, 0.62f, 0.05f));
    }
    void TearDown() override {
        // Key state is static and outlives the fixture: several tests end with a key still down,
        // such as "s" or "l", which would otherwise steer the next test from its first frame.
        for (const char* k : {"a", "d", "w", "s", "up", "l", "i"})
            Input::setKey(k, false);
    }
    void control(const char* name, const Vector3& at, const Vector3& size) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPosition(at);
        go->addComponent<BoxCollider>()->setSize(size);
    }
    /// The UI-plane point (relative to the named control) of a touch.
    Vector2 onPlane(const Touch& t, const char* name) {
        // A depth of 1 from the camera at z = -1 gives the z = 0 plane, where the yoke and the
        // throttle sit. The camera and the named control must both still exist.
        Vector3 w = cam->screenToWorldPoint(Vector3(t.position, 1));
        Vector3 c = GameObject::find(name)->transform()->position();
        return Vector2(w.x - c.x, w.y - c.y);
    }
    /// The touch of a virtual finger in this frame's touches (kept in `frame`).
    const Touch* finger(std::vector<Touch> touches, int offset) {
        // The returned pointer points into `frame`, so it is valid only until the next call of
        // finger(), which replaces the vector. Null means that finger has no touch in this frame.
        frame = std::move(touches);
        for (const Touch& t : frame)
            if (t.fingerId == VirtualControls::kFirstFingerId + offset) return &t;
        return nullptr;
    }
    test::TestWorld w;
    Camera* cam = nullptr;
    VirtualControls controls;
    std::vector<Touch> frame;
};

TEST_F(VirtualControlsTest, SteeringKeysHoldATouchBesideTheYokeCentre) {
    EXPECT_TRUE(controls.update(kFrame).empty());
    Input::setKey("d", true);
    const Touch* yoke = finger(controls.update(kFrame), 0);
    ASSERT_NE(yoke, nullptr);
    EXPECT_EQ(yoke->phase, Touch::Phase::Began);
    Vector2 d = onPlane(*yoke, "YokeJoystick");
    EXPECT_NEAR(d.x, 0.08f, 1e-3f); // past half the yoke's reach: full rudder
    EXPECT_NEAR(d.y, 0, 1e-3f);
    EXPECT_EQ(finger(controls.update(kFrame), 0)->phase, Touch::Phase::Stationary);
    Input::setKey("d", false);
    // Both keys change before the next update, so the controls see a swap of direction: the same
    // touch moves across to -0.08 instead of ending and beginning anew.
    Input::setKey("a", true);
    yoke = finger(controls.update(kFrame), 0);
    EXPECT_EQ(yoke->phase, Touch::Phase::Moved);
    EXPECT_NEAR(onPlane(*yoke, "YokeJoystick").x, -0.08f, 1e-3f);
    Input::setKey("a", false);
    yoke = finger(controls.update(kFrame), 0);
    ASSERT_NE(yoke, nullptr);
    EXPECT_EQ(yoke->phase, Touch::Phase::Ended);
    EXPECT_TRUE(controls.update(kFrame).empty());
}

TEST_F(VirtualControlsTest, ThrottleKeysMoveTheLeverWhichStaysWhereItWasLeft) {
    Input::setKey("w", true);
    float y = 0;
    // 200 frames of 1/40 s hold the key for 5 s. The lever may stand still but not drop back by
    // more than the 1e-4 rounding margin.
    for (int i = 0; i < 200; ++i) {
        const Touch* t = finger(controls.update(kFrame), 1);
        ASSERT_NE(t, nullptr);
        float now = onPlane(*t, "ThrottleBack").y;
        EXPECT_GE(now, y - 1e-4f);
        y = now;
    }
    EXPECT_NEAR(y, 0.13f, 1e-3f); // pinned at the top of the travel
    Input::setKey("w", false);
    EXPECT_EQ(finger(controls.update(kFrame), 1)->phase, Touch::Phase::Ended);
    Input::setKey("s", true);
    const Touch* t = finger(controls.update(kFrame), 1);
    EXPECT_EQ(t->phase, Touch::Phase::Began);
    EXPECT_GT(onPlane(*t, "ThrottleBack").y, 0.1f); // starts from where it was left
}

TEST_F(VirtualControlsTest, LookKeysDragAcrossThePadAndLiftAtItsEdge) {
    Input::setKey("l", true);
    std::vector<Touch::Phase> phases;
    float lastX = -1;
    bool moving = true;
    for (int i = 0; i < 60; ++i) {
        const Touch* t = finger(controls.update(kFrame), 2);
        // Canceled stands in for a frame without a touch, so that `phases` keeps one entry per
        // frame.
        phases.push_back(t ? t->phase : Touch::Phase::Canceled);
        if (t && t->phase == Touch::Phase::Moved) {
            // Only Moved frames are compared. A new touch may come down further left after a lift,
            // and its Began frame resets lastX, so the jump back does not count as moving the
            // wrong way.
            moving = moving && t->position.x > lastX;
            EXPECT_GT(t->deltaPosition.x, 0);
        }
        if (t) lastX = t->position.x;
    }
    EXPECT_TRUE(moving);
    EXPECT_EQ(phases.front(), Touch::Phase::Began);
    // The pad is 4 units wide: the finger lifts before leaving it and comes down again.
    EXPECT_NE(std::find(phases.begin(), phases.end(), Touch::Phase::Ended), phases.end());
    EXPECT_GT(std::count(phases.begin(), phases.end(), Touch::Phase::Began), 1);
}

TEST_F(VirtualControlsTest, NoUiCameraNoTouches) {
    // With the camera gone onPlane() cannot be used; only the empty list of touches is checked,
    // although a steering key is down.
    Object::destroyImmediate(cam->gameObject());
    Input::setKey("d", true);
    EXPECT_TRUE(controls.update(kFrame).empty());
}

} // namespace
} // namespace iw
