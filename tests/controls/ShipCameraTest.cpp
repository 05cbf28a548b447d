/*
 * Drives the ship camera, the separate zoom camera and the chase camera through simulated frames
 * and checks where they end up. Most tests build a CameraWorld, then a CameraRig whose constructor
 * runs one frame, so the camera already sits on its mount when the test body starts. From there a
 * test sets the shared static look input or calls the view methods, runs frames, and reads the
 * transforms, the lens and the static flags. A view change acts at once on the parent and the
 * state, while movement, tilt and field of view need frames to follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CameraWorld.h"
#include "controls/CameraZoom.h"
#include "controls/InputManager.h"
#include "controls/ShipCameraScript.h"
#include "controls/SmoothFollow.h"
#include "controls/VehicleViewConfig.h"
#include "data/Registry.h"
#include "game/GameManager.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace iw {
namespace {

using GameType = GameManager::GameType;

/// One frame's pitch change at a look input of 1 (frame time × the default rotation speed).
constexpr float kStepPerUnit = static_cast<float>(test::TestWorld::kFrame) * 5.0f;

/// The pitch of a transform's local rotation in degrees, in [−180, 180).
float signedPitch(const Transform* t) {
    // Euler angles are read back as 0 to 360, so a small upward tilt appears as a large number:
    // 350 becomes -10, while 20 stays 20. Positive means looking down.
    float p = t->localEulerAngles().x;
    return p >= 180.0f ? p - 360.0f : p;
}

// The pose is given in the parent's space. For example, the default mount at (0, 6, -25) under a
// pivot at (0, 4, 0) lies at (0, 10, -25) from the vehicle.
Transform* child(Transform* parent, const std::string& name, const Vector3& localPosition,
                 const Quaternion& localRotation = Rotations::identity()) {
    GameObject* object = GameObject::create(name);
    object->transform()->setParent(parent, false);
    object->transform()->setLocalPosition(localPosition);
    object->transform()->setLocalRotation(localRotation);
    return object->transform();
}

/// The main camera and a vehicle with a view configuration: a pivot carrying the default mount, a
/// zoom mount (turned 20° to port, so the camera has a turn to glide out) and an underwater mount.
struct CameraRig {
    // Plain pointers into the scene; the rig deletes none of them, so it must not be used after
    // its world is gone.
    ShipCameraScript* camera = nullptr;
    Camera* lens = nullptr;
    GameObject* particles = nullptr;
    GameObject* vehicle = nullptr;
    Transform* pivot = nullptr;
    Transform* defaultMount = nullptr;
    Transform* zoomMount = nullptr;
    Transform* underwaterMount = nullptr;

    // Far from the vehicle at (10, 0, 20), so a camera that stayed in place cannot be mistaken for
    // one that moved onto a mount.
    static constexpr Vector3 sceneCameraPosition{300.0f, 40.0f, -200.0f};

    // Builds the scene in the order the camera setup needs: the tag is set before the view
    // configuration is added, because a configuration on a vehicle with another tag removes
    // itself. The turn limit goes into the configuration, the field of view into the lens.
    explicit CameraRig(test::CameraWorld& w, const std::string& tag = "Player", float turnLimit = 0.1f,
                       float fieldOfView = 60.0f) {
        camera = test::CameraWorld::mainCamera(fieldOfView);
        camera->transform()->setPosition(sceneCameraPosition);
        lens = camera->getComponent<Camera>();
        particles = GameObject::create("UnderwaterParticles");
        camera->underWaterPartcles = particles;
        vehicle = GameObject::create("Cruiser");
        vehicle->setTag(tag);
        vehicle->transform()->setPosition({10.0f, 0.0f, 20.0f});
        pivot = child(vehicle->transform(), "CameraPivot", {0.0f, 4.0f, 0.0f});
        defaultMount = child(pivot, "CameraMount", {0.0f, 6.0f, -25.0f});
        zoomMount = child(vehicle->transform(), "ZoomMount", {0.0f, 8.0f, 5.0f}, Rotations::euler(0, -20, 0));
        underwaterMount = child(vehicle->transform(), "UnderwaterMount", {0.0f, -6.0f, -10.0f});
        auto* config = vehicle->addComponent<VehicleViewConfig>();
        config->cameraDefaultPosition = defaultMount;
        config->cameraZoomPosition = zoomMount;
        config->defaultUnderWaterPosition = underwaterMount;
        config->onWaterMaxVerticalTurn = turnLimit;
        // The camera takes up its mount by the end of this frame. The mounts must be assigned
        // before it, and tests rely on the finished state straight after construction.
        w.frame();
    }

    // The camera is attached by parenting, so its parent tells which mount it uses; null means it
    // was never attached.
    Transform* mount() const { return camera->transform()->parent(); }
};

// The camera must sit exactly on the mount, without a glide, so the local pose is compared for
// equality. The far clip is 1500 in a battle and 950 in the two other game types tried here.
TEST(ShipCamera, SetupSnapsOntoTheDefaultMountWithTheFarClipOfTheGame) {
    struct Case {
        GameType type;
        float farClip;
    };
    for (const Case& c : {Case{GameType::FREE, 950.0f}, Case{GameType::BATTLE, 1500.0f},
                          Case{GameType::ONLINE_ARENA, 950.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        test::CameraWorld w(c.type);
        CameraRig rig(w);
        EXPECT_EQ(ShipCameraScript::instance.get(), rig.camera);
        EXPECT_EQ(rig.mount(), rig.defaultMount);
        EXPECT_EQ(rig.camera->transform()->localPosition(), Vec3::zero);
        EXPECT_EQ(rig.camera->transform()->localRotation(), Rotations::identity());
        // The transform that look input turns is the pivot, not the mount the camera hangs on.
        // Turning the pivot swings the camera around the ship.
        EXPECT_EQ(rig.camera->parentTransfrom.get(), rig.pivot);
        EXPECT_EQ(rig.lens->farClipPlane, c.farClip);
        EXPECT_FALSE(rig.particles->activeSelf());
        // One more frame runs before the rotation recorded in the Registry is compared with the
        // camera's own, with a hundredth of a degree allowed.
        w.frame();
        EXPECT_LT(Rotations::angle(Registry::cameraRotation, rig.camera->transform()->rotation()), 0.01f);
    }
}

// The rig's vehicle is tagged Enemy, so its configuration disappears and the camera has nothing to
// attach to. Look input and view buttons must then leave it alone without failing on the missing
// mounts.
TEST(ShipCamera, WithoutThePlayersViewConfigurationTheCameraStaysAndDoesNotTurn) {
    test::CameraWorld w(GameType::BATTLE);
    CameraRig rig(w, "Enemy");
    EXPECT_EQ(rig.vehicle->getComponent<VehicleViewConfig>(), nullptr)
        << "removes itself from other vehicles";
    EXPECT_EQ(rig.mount(), nullptr);
    EXPECT_EQ(rig.camera->transform()->position(), CameraRig::sceneCameraPosition);
    // The world is a battle, where a completed setup gives 1500; 950 therefore shows that the
    // setup did not take place.
    EXPECT_EQ(rig.lens->farClipPlane, 950.0f);
    InputManager::lookDirection = {10.0f, -10.0f};
    w.frame(10);
    EXPECT_EQ(rig.camera->transform()->rotation(), Rotations::identity());
    EXPECT_EQ(rig.pivot->localRotation(), Rotations::identity());

    // The view buttons find no mounts: the camera keeps its place, and the underwater view, which
    // turns its mount whatever else holds, has nothing to turn.
    rig.camera->setUnderWater();
    rig.camera->setZoom(true);
    w.frame(10);
    EXPECT_EQ(rig.mount(), nullptr);
    EXPECT_EQ(rig.camera->transform()->position(), CameraRig::sceneCameraPosition);
    EXPECT_EQ(rig.camera->parentTransfrom.get(), nullptr);
    EXPECT_EQ(rig.camera->forward(), rig.camera->transform()->forward()) << "aims where the camera looks";
}

// Zoom moves in steps of 5 degrees and stops at a limit that depends on the vehicle. From 60,
// vehicle 0 takes 7 steps to 25 and vehicle 1 takes 11 steps to 5. Starting at 62 gives the same
// step counts and ends at 27 and 7, so the limit shifts with the lens's starting value.
TEST(ShipCamera, ZoomStepsStopAtTheVehiclesShareOfTheRange) {
    struct Case {
        int vehicle; // Cruiser: zoomDistance 0.7; Destroyer: 1
        float fieldOfView;
        float narrowest;
    };
    for (const Case& c :
         {Case{0, 60.0f, 25.0f}, Case{1, 60.0f, 5.0f}, Case{0, 62.0f, 27.0f}, Case{1, 62.0f, 7.0f}}) {
        SCOPED_TRACE(std::to_string(c.vehicle) + " at " + std::to_string(c.fieldOfView));
        test::CameraWorld w(GameType::FREE, c.vehicle);
        CameraRig rig(w, "Player", 0.1f, c.fieldOfView);
        ShipCameraScript& camera = *rig.camera;
        EXPECT_EQ(camera.defaultZoom, c.fieldOfView);
        EXPECT_EQ(camera.minFieldOfView, c.narrowest);
        camera.setZoom(true);
        std::vector<float> steps;
        // Twenty calls are more than the 11 steps of the longest case, so the surplus calls test
        // that the limit holds.
        for (int i = 0; i < 20; ++i) {
            camera.zoomIn();
            // Records a value only when it changes, so calls made at the limit add nothing. The
            // starting value is not recorded either, which makes the list length equal to the
            // number of steps.
            if (steps.empty() || steps.back() != camera.currentZoom) steps.push_back(camera.currentZoom);
        }
        EXPECT_EQ(camera.currentZoom, c.narrowest);
        EXPECT_EQ(steps.size(), static_cast<std::size_t>((c.fieldOfView - c.narrowest) / 5.0f));
        for (int i = 0; i < 20; ++i)
            camera.zoomOut();
        EXPECT_EQ(camera.currentZoom, c.fieldOfView);
        // The goal is back at its starting value, but no frame has run since the zoom calls, so
        // the flag has not been cleared yet.
        EXPECT_TRUE(ShipCameraScript::isZooming);
    }
}

// Within 0.1 degrees of the goal, on either side, one frame puts the lens exactly on it and clears
// the zooming flag. At 0.2 the lens moves closer without arriving and the flag stays set.
TEST(ShipCamera, FieldOfViewSnapsToItsGoalWithinTheZoomSpeed) {
    struct Case {
        float gap;
        bool snaps;
    };
    for (const Case& c : {Case{0.1f, true}, Case{0.09f, true}, Case{0.2f, false}, Case{-0.1f, true}}) {
        SCOPED_TRACE(c.gap);
        test::CameraWorld w;
        CameraRig rig(w);
        rig.camera->setZoom(true);
        rig.camera->zoomIn();
        ASSERT_EQ(rig.camera->currentZoom, 55.0f);
        // Placing the lens next to the goal of 55 by hand lets a single frame decide between
        // snapping and moving on.
        rig.lens->fieldOfView = 55.0f + c.gap;
        w.frame();
        EXPECT_EQ(ShipCameraScript::isZooming, !c.snaps);
        if (c.snaps) {
            EXPECT_EQ(rig.lens->fieldOfView, 55.0f);
        } else {
            EXPECT_LT(rig.lens->fieldOfView, 55.0f + c.gap);
            EXPECT_GT(rig.lens->fieldOfView, 55.0f);
        }
    }
}

// Looking down is limited by the vehicle's turn limit, looking up by a fixed angle. The sine of
// the downward tilt may reach the turn limit: 0.1 gives about 5.7 degrees and 0.3 about 17.5. For
// 0.9 the sine rule would allow about 64 degrees, but a second limit, a cosine of 0.9, stops the
// tilt near 25.8.
TEST(ShipCamera, StandardViewTiltsWithinItsLimits) {
    struct Case {
        float turnLimit;
        float lookY;
        float limitDegrees; // the tilt at which the blocking begins
    };
    // Used with a minus sign for both upward cases: turn limits of 0.1 and 0.9 must give the same
    // upper stop.
    const float up = std::asin(0.1f) * Mathf::Rad2Deg; // about 5.7° above the horizon
    const Case cases[] = {
        {0.1f, -20.0f, std::asin(0.1f) * Mathf::Rad2Deg},
        {0.3f, -20.0f, std::asin(0.3f) * Mathf::Rad2Deg},
        {0.9f, -20.0f, std::acos(0.9f) * Mathf::Rad2Deg}, // never lower than about 25.8°
        {0.1f, 20.0f, -up},
        {0.9f, 20.0f, -up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.turnLimit) + " " + std::to_string(c.lookY));
        test::CameraWorld w;
        CameraRig rig(w, "Player", c.turnLimit);
        InputManager::lookDirection = {0.0f, c.lookY};
        // Sixty frames are meant to pass the limit and then keep pushing, so a tilt that creeps on
        // after the stop would be caught.
        w.frame(60);
        const float pitch = signedPitch(rig.pivot);
        const float step = kStepPerUnit * std::fabs(c.lookY);
        // The tilt goes one step past the limit and stops there.
        if (c.lookY < 0.0f) {
            // The check for the limit lets the step that crosses it through and blocks the next
            // one. The pitch therefore ends strictly beyond the limit, by no more than one step
            // plus rounding.
            EXPECT_GT(pitch, c.limitDegrees);
            EXPECT_LE(pitch, c.limitDegrees + step + 1e-3f);
        } else {
            EXPECT_LT(pitch, c.limitDegrees);
            EXPECT_GE(pitch, c.limitDegrees - step - 1e-3f);
        }
        EXPECT_EQ(rig.camera->transform()->localRotation(), Rotations::identity())
            << "the pivot turns, not the camera";
    }
}

// Yaw grows by the same step each frame and is not limited here, so ten frames at input 8 give ten
// times one step, with no pitch mixed in. The aim, the camera and the pivot must agree, since the
// mount itself has no rotation of its own.
TEST(ShipCamera, SidewaysLookTurnsThePivotAndTheAim) {
    test::CameraWorld w;
    CameraRig rig(w);
    InputManager::lookDirection = {8.0f, 0.0f};
    w.frame(10);
    EXPECT_NEAR(rig.pivot->localEulerAngles().y, 10 * kStepPerUnit * 8.0f, 1e-3f);
    EXPECT_NEAR(signedPitch(rig.pivot), 0.0f, 1e-4f);
    EXPECT_LT(Vectors::distance(rig.camera->forward(), rig.pivot->forward()), 1e-5f);
    EXPECT_LT(Vectors::distance(rig.camera->transform()->forward(), rig.pivot->forward()), 1e-5f);
}

// Under water the mount itself turns and the pivot stays as it was. Looking up is blocked as soon
// as the view is above level, so starting from level just the first of the 20 frames has an
// effect.
TEST(ShipCamera, UnderwaterViewTiltsUpOneStepAtMostAndDownAlmostVertically) {
    test::CameraWorld w;
    CameraRig rig(w);
    rig.camera->setUnderWater();
    InputManager::lookDirection = {0.0f, 20.0f};
    w.frame(20);
    EXPECT_NEAR(signedPitch(rig.underwaterMount), -kStepPerUnit * 20.0f, 1e-3f);

    // A small input keeps the step past the limit short. Near 90 degrees that matters, because a
    // pitch beyond vertical reads back as a smaller angle with yaw and roll turned over.
    InputManager::lookDirection = {0.0f, -4.0f};
    w.frame(400);
    // A cosine of 0.01 is reached at about 89.4 degrees.
    const float lowest = std::acos(0.01f) * Mathf::Rad2Deg; // just short of straight down
    EXPECT_GT(signedPitch(rig.underwaterMount), lowest);
    EXPECT_LE(signedPitch(rig.underwaterMount), lowest + kStepPerUnit * 4.0f + 1e-3f);
    EXPECT_EQ(rig.pivot->localRotation(), Rotations::identity());
}

TEST(ShipCamera, InTheZoomViewTheLookInputTurnsNothing) {
    test::CameraWorld w;
    CameraRig rig(w);
    // The zoom mount starts with a turn of its own, so it is compared with this copy and not with
    // the identity.
    const Quaternion zoomTurn = rig.zoomMount->localRotation();
    rig.camera->setZoom(true);
    InputManager::lookDirection = {10.0f, -10.0f};
    w.frame(20);
    EXPECT_EQ(rig.zoomMount->localRotation(), zoomTurn);
    EXPECT_EQ(rig.pivot->localRotation(), Rotations::identity());
}

// Runs each view change from its starting view and checks the parent, the turned transform, the
// flags, the particles and the zoom goal together. No frame runs after the event, so the whole
// change has to happen inside the call. Entering the zoom view from the standard view is the one
// change listed that keeps the zoom goal.
TEST(ShipCamera, ViewTransitionsFollowTheViewTable) {
    enum class View { Standard, Zoom, Underwater };
    using Step = std::function<void(ShipCameraScript&)>;
    const Step zoomIn = [](ShipCameraScript& c) { c.setZoom(true); };
    const Step zoomOut = [](ShipCameraScript& c) { c.setZoom(false); };
    const Step toggleUnderwater = [](ShipCameraScript& c) { c.setUnderWater(); };
    struct Case {
        // Label, calls that lead to the starting view, the call under test, the view expected
        // afterwards, and whether the zoom goal returns to 60.
        const char* what;
        std::vector<Step> before;
        Step event;
        View to;
        bool resetsFieldOfView;
    };
    const Case cases[] = {
        {"standard, zoom in", {}, zoomIn, View::Zoom, false},
        {"zoom, zoom out", {zoomIn}, zoomOut, View::Standard, true},
        {"standard, underwater", {}, toggleUnderwater, View::Underwater, true},
        {"zoom, underwater", {zoomIn}, toggleUnderwater, View::Underwater, true},
        {"underwater, back up", {toggleUnderwater}, toggleUnderwater, View::Standard, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CameraWorld w;
        CameraRig rig(w);
        ShipCameraScript& camera = *rig.camera;
        for (const Step& s : c.before)
            s(camera);
        // Set after the preparing calls, because switching the underwater view resets the goal to
        // 60 and would wipe out a value set earlier. With 45 in place, a reset and a kept goal
        // look different.
        camera.currentZoom = 45.0f; // as if zoomed in three steps
        c.event(camera);

        Transform* mount = c.to == View::Zoom         ? rig.zoomMount
                           : c.to == View::Underwater ? rig.underwaterMount
                                                      : rig.defaultMount;
        // In the standard view the mount hangs under the pivot, and the pivot is turned. In the
        // other two views the mount is both the camera's parent and the transform that turns.
        Transform* turned = c.to == View::Standard ? rig.pivot : mount;
        EXPECT_EQ(rig.mount(), mount);
        EXPECT_EQ(camera.parentTransfrom.get(), turned);
        EXPECT_EQ(camera.isZoomed, c.to == View::Zoom);
        EXPECT_EQ(camera.isUnderwater, c.to == View::Underwater);
        EXPECT_EQ(rig.particles->activeSelf(), c.to == View::Underwater);
        EXPECT_EQ(camera.currentZoom, c.resetsFieldOfView ? 60.0f : 45.0f);
    }
}

// Changing the parent keeps the world pose, so the distance still to travel shows up as the
// camera's local pose. Frames then shrink that local pose to zero, which puts the camera on the
// mount even if the mount moves.
TEST(ShipCamera, AfterATransitionTheCameraGlidesOntoItsMount) {
    test::CameraWorld w;
    CameraRig rig(w);
    Transform* self = rig.camera->transform();
    const Vector3 before = self->position();
    rig.camera->setZoom(true);
    EXPECT_LT(Vectors::distance(self->position(), before), 1e-4f) << "the world pose is kept at first";
    EXPECT_NE(self->localPosition(), Vec3::zero);
    EXPECT_NE(self->localRotation(), Rotations::identity());
    w.frame(10);
    // The remaining distance to the mount. It must be above zero but below the full distance at
    // the start, which rules out both a jump and a standstill.
    const float halfway = Vectors::magnitude(self->localPosition());
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, Vectors::distance(before, rig.zoomMount->position()));
    w.seconds(3.0);
    // Exact equality is intended: the glide has to finish on the mount, not just come very close
    // to it.
    EXPECT_EQ(self->localPosition(), Vec3::zero);
    EXPECT_EQ(self->localRotation(), Rotations::identity());
}

// This component has the same 60 to 25 range for vehicle 0 as the ship camera. Leaving the zoom at
// 30 puts the goal back to 60 and ends the zoomed state at once, while the separate zooming flag
// is still set because the lens has had no frame to follow.
TEST(CameraZoom, StepsWithinTheVehiclesRangeAndTracksTheZoomedState) {
    test::CameraWorld w(GameType::FREE, 0);
    GameObject* object = GameObject::create("ZoomCamera");
    object->addComponent<Camera>()->fieldOfView = 60.0f;
    auto* zoom = object->addComponent<CameraZoom>();
    w.frame();
    EXPECT_EQ(zoom->defaultZoom, 60.0f);
    EXPECT_EQ(zoom->minFieldOfView, 25.0f);
    zoom->enableZoom();
    EXPECT_TRUE(CameraZoom::isZoomed());
    for (int i = 0; i < 20; ++i)
        zoom->zoomIn();
    EXPECT_EQ(zoom->currentZoom, 25.0f);
    zoom->zoomOut();
    EXPECT_EQ(zoom->currentZoom, 30.0f);
    zoom->disableZoom();
    EXPECT_FALSE(CameraZoom::isZoomed());
    EXPECT_EQ(zoom->currentZoom, 60.0f);
    EXPECT_TRUE(CameraZoom::isZooming);
}

// The chase position is 10 units behind and 5 above the target, both multiplied by the scale. With
// a yaw of 90 the boat faces +X, so at scale 2 the camera settles at (-20, 10, 0).
TEST(SmoothFollow, SettlesBehindAndAboveItsTargetLookingAtIt) {
    struct Case {
        float targetYaw;
        float scale;
        Vector3 settled;
    };
    for (const Case& c : {Case{0.0f, 1.0f, {0.0f, 5.0f, -10.0f}}, Case{90.0f, 2.0f, {-20.0f, 10.0f, 0.0f}}}) {
        SCOPED_TRACE(c.targetYaw);
        test::CameraWorld w;
        GameObject* boat = GameObject::create("Boat");
        // Without gravity the boat stays at the origin while physics runs, which the fixed settled
        // positions depend on.
        boat->addComponent<Rigidbody>()->setUseGravity(false);
        boat->transform()->setRotation(Rotations::euler(0.0f, c.targetYaw, 0.0f));
        GameObject* chase = GameObject::create("ChaseCamera");
        chase->transform()->setPosition({0.0f, 5.0f, -8.0f});
        auto* follow = chase->addComponent<SmoothFollow>();
        follow->target = boat->transform();
        follow->changeTarget(boat->transform(), c.scale);
        w.seconds(150.0); // the height settles slowly from farther than the chase distance
        EXPECT_EQ(follow->vehicleRigidBody.get(), boat->getComponent<Rigidbody>());
        EXPECT_LT(Vectors::distance(chase->transform()->position(), c.settled), 0.05f);
        // With the boat at the origin, the negated camera position is the direction to the boat.
        const Vector3 towardsBoat = Vectors::normalized(-chase->transform()->position());
        EXPECT_LT(Vectors::distance(chase->transform()->forward(), towardsBoat), 1e-3f);
    }
}

} // namespace
} // namespace iw

namespace iw {
namespace {

// In the standard view the camera keeps a minimum height above the water even when its mount is
// lower. Here the mount is 10 up and 25 back from the hull's origin; pitched by 35 degrees its
// height is 10·cos 35 - 25·sin 35, about -6.1.
TEST(ShipCamera, AHullPitchedUpOnLandNeverPutsTheCameraUnderTheSea) {
    test::CameraWorld w(GameType::FREE);
    CameraRig rig(w);
    // Bow up 35° on an islet: the stern mount dips below the surface.
    rig.vehicle->transform()->setRotation(Rotations::euler(-35, 0, 0));
    w.frame(5);
    // Confirms that the pose really sinks the mount; otherwise the height check below would prove
    // nothing.
    ASSERT_LT(rig.defaultMount->position().y, 0.0f);
    EXPECT_GE(rig.camera->transform()->position().y, ShipCameraScript::minHeightAboveWater - 1e-4f);
    // The underwater view goes under as it always did.
    rig.camera->setUnderWater();
    // Gives the camera time to glide down to the underwater mount. The minimum height must not
    // hold it up in this view.
    w.frame(40);
    EXPECT_LT(rig.camera->transform()->position().y, 0.0f);
}

} // namespace
} // namespace iw
