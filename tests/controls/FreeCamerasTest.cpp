// The free cameras: the orbit camera's limits for held keys and single steps, the walker's jump
// rule and angle clamp, and the development key that moves the main camera between the rigs.
#include <gtest/gtest.h>

#include "controls/FirstPersonSimpleCamera.h"
#include "controls/FreeCameraSwitch.h"
#include "controls/LevelOrbitCamera.h"
#include "controls/register_camera_types.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/GameTestWorld.h"

namespace iw {
namespace {

// Begins a new input frame first, so the key change belongs to the frame that the next w.frame()
// runs. The key then stays as set: one call with true holds it through all of w.frame(200), until
// a call with false lets it go.
void hold(const std::string& key, bool down) {
    Input::beginFrame();
    Input::setKey(key, down);
}

TEST(LevelOrbitCamera, HeldKeysAndStepsStayWithinTheLimits) {
    test::GameTestWorld w({});
    registerCameraTypes();
    GameObject* root = GameObject::create("Rig");
    auto* rig = root->addComponent<LevelOrbitCamera>();
    hold("e", true);
    // 200 frames are more than the zoom needs to reach its limit, so the check sees the clamp and
    // not a value on the way there.
    w.frame(200);
    EXPECT_FLOAT_EQ(rig->DesiredCameraZoomDistance, 8) << "zooming in stops at ViewCameraZoomMIN";
    hold("e", false);
    rig->ZoomCameraOut();
    // One step out from the limit of 8 adds 2.8. The step starts from the clamped value, so the
    // long hold has left no hidden surplus to work off first.
    EXPECT_FLOAT_EQ(rig->DesiredCameraZoomDistance, 10.8f);
    hold("s", true);
    w.frame(200);
    EXPECT_FLOAT_EQ(rig->DesiredCameraRotationX, 75);
    hold("s", false);
    rig->RotateCameraDown();
    // The rotation already stands at the 75 degree limit, so a further single step down changes
    // nothing. Steps and held keys share the same limit.
    EXPECT_FLOAT_EQ(rig->DesiredCameraRotationX, 75);
    // Going from 75 to -75 is 150 degrees, so 40 steps get there if each turns at least 3.75
    // degrees. The surplus steps press against the lower limit.
    for (int i = 0; i < 40; ++i)
        rig->RotateCameraUp();
    EXPECT_FLOAT_EQ(rig->DesiredCameraRotationX, -75);
    // The zoom was last left at 10.8, so reading 16 afterwards shows that the reset really wrote
    // the default back.
    rig->ResetViewCameraToDefaults();
    EXPECT_FLOAT_EQ(rig->DesiredCameraTargetRotationY, 45);
    EXPECT_FLOAT_EQ(rig->DesiredCameraZoomDistance, 16);
}

// Whole turns come off before the limits apply. 370 becomes 10, where clamping first would give
// 360. -725 loses two turns and becomes -5, which lies within -60 to 60; a wrap into 0 to 360
// would give 355 and end at 60. 80 has no turn to lose and is cut to 60.
TEST(FirstPersonSimpleCamera, ClampAngleKeepsTheSignOfTheRemainder) {
    struct Case {
        float angle, min, max, out;
    } cases[] = {{370, -360, 360, 10}, {-370, -360, 360, -10}, {80, -60, 60, 60}, {-725, -60, 60, -5}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FirstPersonSimpleCamera::ClampAngle(c.angle, c.min, c.max), c.out) << c.angle;
}

TEST(FirstPersonSimpleCamera, JumpsOnlyFromTheGroundAndNeverUnderWater) {
    test::GameTestWorld w({.physics = true});
    registerCameraTypes();
    GameObject* ground = GameObject::create("Ground");
    ground->setTag("Terrain");
    ground->transform()->setPosition({0, 20, 0});
    // The box is 1 unit high and centred on y = 20, so its top is at 20.5 and the walker, placed
    // at 22, starts just above it.
    ground->addComponent<BoxCollider>()->setSize(Vector3(50, 1, 50));
    GameObject* o = GameObject::create("Walker");
    o->transform()->setPosition({0, 22, 0});
    o->addComponent<Rigidbody>()->setMass(70); // a person: the jump lifts about 1.6 m
    o->addComponent<CapsuleCollider>();
    auto* walker = o->addComponent<FirstPersonSimpleCamera>();
    // Gives the walker time to drop and settle. A jump needs ground underfoot, so pressing space
    // sooner could be refused.
    w.frame(40);
    EXPECT_FALSE(walker->m_IsJumping);
    hold("space", true);
    w.frame();
    EXPECT_TRUE(walker->m_IsJumping);
    hold("space", false);
    // Two frames with the key up make the next press a new one, while the walker is still in the
    // air from the first jump.
    w.frame(2);
    hold("space", true);
    w.frame();
    EXPECT_TRUE(walker->m_IsJumping) << "no second jump in the air";
    hold("space", false);
    w.frame(120);
    EXPECT_FALSE(walker->m_IsJumping) << "landing on terrain ends the jump";
    // The walker has landed by now, so the refused jump below comes from the water state and not
    // from missing ground.
    walker->underWater();
    hold("space", true);
    w.frame();
    hold("space", false);
    EXPECT_FALSE(walker->m_IsJumping) << "no jumping under water";
}

TEST(FreeCameraSwitch, TheKeyMovesTheMainCameraAndTheViewerThroughTheRigs) {
    test::GameTestWorld w({});
    registerCameraTypes();
    GameObject* game = GameObject::create("MainCamera");
    game->setTag("MainCamera");
    Camera* gameCamera = game->addComponent<Camera>();
    GameObject* viewer = GameObject::create("UnderwaterViewer");
    // The viewer starts as a child of the game camera. The switch has to hand it on to whichever
    // camera becomes the main one.
    viewer->transform()->setParent(game->transform(), false);
    GameObject* orbit = GameObject::create("OrbitRig");
    orbit->addComponent<LevelOrbitCamera>();
    GameObject* orbitCamera = GameObject::create("Camera");
    orbitCamera->transform()->setParent(orbit->transform(), false);
    // The orbit rig carries its camera on a child object while the walker has one on itself, so
    // the switch must cope with both layouts. Neither is tagged MainCamera here; that
    // Camera::main() returns them later is the work of the switch.
    Camera* orbitLens = orbitCamera->addComponent<Camera>();
    GameObject* walker = GameObject::create("Walker");
    Camera* walkerLens = walker->addComponent<Camera>();
    walker->addComponent<FirstPersonSimpleCamera>();
    orbit->setActive(false);
    walker->setActive(false);
    auto* sw = GameObject::create("FreeCameras")->addComponent<FreeCameraSwitch>();
    sw->orbitRig = orbit;
    sw->walker = walker;

    const struct {
        FreeCameraSwitch::View view;
        Camera* main;
    } steps[] = {{FreeCameraSwitch::View::Orbit, orbitLens},
                 {FreeCameraSwitch::View::FirstPerson, walkerLens},
                 {FreeCameraSwitch::View::Game, gameCamera}};
    // Every step is one press and one release, so the next step counts as a new press. Three
    // presses go once round, from the game view through both rigs and back to the game camera.
    for (const auto& step : steps) {
        hold("f2", true);
        w.frame();
        hold("f2", false);
        w.frame();
        EXPECT_EQ(sw->view(), step.view);
        EXPECT_EQ(Camera::main(), step.main);
        EXPECT_EQ(viewer->transform()->parent(), step.main->transform());
        // Had the viewer stayed under a rig that is switched off, it would be inactive along with
        // its parent.
        EXPECT_TRUE(viewer->activeInHierarchy());
    }
}

} // namespace
} // namespace iw
