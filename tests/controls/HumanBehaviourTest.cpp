/*
 * Checks how the player's helm and throttle reach a vehicle, and what crashes and destruction cost
 * the player. A test creates a CameraWorld and then a PlayerVehicle, whose constructor runs the
 * frame in which the vehicle makes its human behaviour. From there a test either writes the static
 * InputManager controls and runs a frame, or hands a collision straight to the behaviour. Results
 * are read from the rigid body, the two sounds, the vehicle's health, the static Registry pose and
 * the GameManager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CameraWorld.h"
#include "behaviours/HumanBehaviourScript.h"
#include "controls/InputManager.h"
#include "data/Registry.h"
#include "game/GameManager.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {
namespace {

using GameType = GameManager::GameType;

// Set on the body before the vehicle exists, so the behaviour can take it over as its default. The
// tests then expect 0.5 while steering and 1.0 with the helm released.
constexpr float kDefaultDrag = 0.5f;

/// The player's vehicle as the scene start leaves it: tagged "Player", behaviour type Human, a
/// rigid body, a crash sound on the hull's own object and the engine sound on a child.
struct PlayerVehicle {
    WaterVehicleScript* vehicle = nullptr;
    HumanBehaviourScript* human = nullptr;
    Rigidbody* body = nullptr;
    AudioSource* crash = nullptr;
    AudioSource* engine = nullptr;

    // The parts must be in place before the frame at the end runs, because the behaviour picks up
    // the drag and the crash sound when it is set up. Without a crash sound its audioSource stays
    // null.
    explicit PlayerVehicle(test::CameraWorld& w, bool withCrashSound = true) {
        GameObject* hull = test::CameraWorld::onLayer("Cruiser", "Player");
        hull->setTag("Player");
        body = hull->addComponent<Rigidbody>();
        body->setAngularDrag(kDefaultDrag);
        // Without gravity the hull stays where a test puts it, so the published position can be
        // compared exactly.
        body->setUseGravity(false);
        if (withCrashSound) {
            crash = hull->addComponent<AudioSource>();
            // A looping sound does not run out by itself, so when it stops in these tests the
            // behaviour has paused it.
            crash->loop = true;
            crash->volume = 0.0f;
        }
        // The engine sound sits on a child so that it is not mistaken for the crash sound, which
        // belongs to the hull's own object.
        GameObject* engineObject = GameObject::create("EngineSound");
        engineObject->transform()->setParent(hull->transform());
        engine = engineObject->addComponent<AudioSource>();
        vehicle = hull->addComponent<WaterVehicleScript>();
        vehicle->behaviourType = WaterVehicleScript::BehaviourType::Human;
        vehicle->effects.engineSound = engine;
        // The vehicle adds its human behaviour during this frame; asking for the component earlier
        // would give null.
        w.frame();
        human = hull->getComponent<HumanBehaviourScript>();
    }

    // Calls the collision handler directly, with no contact in the physics, so the effect is there
    // on return and no frame is needed. Just the other object and its transform are filled in; its
    // layer decides the outcome.
    void crashInto(const std::string& layer) const {
        Collision collision;
        GameObject* other = test::CameraWorld::onLayer("Obstacle on " + layer, layer);
        collision.gameObject = other;
        collision.transform = other->transform();
        human->onCollisionEnter(collision);
    }
};

TEST(HumanBehaviour, TheVehicleMakesItAsItsHumanBehaviour) {
    test::CameraWorld w;
    PlayerVehicle p(w);
    ASSERT_NE(p.human, nullptr);
    EXPECT_EQ(p.vehicle->behaviourScript.get(), p.human);
    EXPECT_EQ(p.human->defaultAngularDrag, kDefaultDrag);
    ASSERT_NE(p.human->audioSource.get(), nullptr);
    EXPECT_EQ(p.human->audioSource.get(), p.crash);
    EXPECT_FALSE(p.crash->isPlaying()) << "the crash sound starts paused";
}

TEST(HumanBehaviour, ControlsPassThroughDeadZonesAndReverseRunsAtHalfPower) {
    struct Case {
        const char* what;
        float inRoll, inPitch, inThrust;
        float roll, pitch, thrust;
        // Multiplies the default drag. It depends on the helm alone: 2 while the roll counts as
        // released, 1 while steering, whatever throttle and pitch do.
        float dragFactor;
    };
    // Throttle and helm need more than 0.1 to count, so exactly 0.1 gives 0. The pitch zone is
    // wider: 0.25 is ignored and -0.3 passes. Values outside a zone pass unscaled, except that
    // negative thrust is halved: -1 gives -0.5 and -0.4 gives -0.2.
    const Case cases[] = {
        {"full reverse", 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, -0.5f, 2.0f},
        {"throttle inside the dead zone", 0.0f, 0.0f, 0.08f, 0.0f, 0.0f, 0.0f, 2.0f},
        {"throttle on the dead zone's edge", 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f, 2.0f},
        {"half ahead", 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 2.0f},
        {"slow astern", 0.0f, 0.0f, -0.4f, 0.0f, 0.0f, -0.2f, 2.0f},
        {"helm at exactly 0.1 counts as released", 0.1f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 2.0f},
        {"helm to starboard", 0.3f, 0.0f, 1.0f, 0.3f, 0.0f, 1.0f, 1.0f},
        {"helm hard to port", -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f},
        {"pitch inside its wider dead zone", 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f},
        {"pitch outside it", 0.0f, -0.3f, 0.0f, 0.0f, -0.3f, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CameraWorld w;
        PlayerVehicle p(w);
        InputManager::roll = c.inRoll;
        InputManager::pitch = c.inPitch;
        InputManager::thrust = c.inThrust;
        w.frame();
        EXPECT_FLOAT_EQ(p.human->roll, c.roll);
        EXPECT_FLOAT_EQ(p.human->pitch, c.pitch);
        EXPECT_FLOAT_EQ(p.human->thrust, c.thrust);
        EXPECT_FLOAT_EQ(p.body->angularDrag(), kDefaultDrag * c.dragFactor);
        // The volume follows the thrust after halving and without its sign, so full reverse sounds
        // at 0.5, not 1.
        EXPECT_FLOAT_EQ(p.engine->volume, std::fabs(c.thrust)) << "the engine sound follows the throttle";
    }
}

TEST(HumanBehaviour, TakingTheHelmAgainRestoresTheDefaultDrag) {
    test::CameraWorld w;
    PlayerVehicle p(w);
    InputManager::roll = 0.0f;
    w.frame();
    // The helm is released, so the drag is 2 * 0.5 = 1.0. Steering in the next step must bring it
    // back to 0.5.
    EXPECT_FLOAT_EQ(p.body->angularDrag(), 2.0f * kDefaultDrag);
    InputManager::roll = 0.6f;
    w.frame();
    EXPECT_FLOAT_EQ(p.body->angularDrag(), kDefaultDrag)
        << "the drag doubles from the default, not on itself";
}

TEST(HumanBehaviour, PublishesThePoseEveryFrameUntilTheVehicleIsDestroyed) {
    test::CameraWorld w;
    PlayerVehicle p(w);
    const Quaternion heading = Rotations::euler(0.0f, 30.0f, 0.0f);
    p.vehicle->transform()->setPositionAndRotation({120.0f, 0.5f, -40.0f}, heading);
    w.frame();
    EXPECT_EQ(Registry::playerCurrentPosition, Vector3(120.0f, 0.5f, -40.0f));
    // Rotations are compared by the angle between them, with a small tolerance, because rounding
    // can alter the components slightly.
    EXPECT_LT(Rotations::angle(Registry::playerCurrentRotation, heading), 0.01f);

    // A destroyed vehicle's controls go dead: orders and the published pose stay where they were.
    InputManager::roll = 0.5f;
    w.frame();
    // Zero health alone must stop the behaviour; destrotSelf is not called here. The roll of 0.5
    // from the frame before tells an untouched value apart from both the new order of -1 and a
    // reset to 0.
    p.vehicle->health = 0.0f;
    InputManager::roll = -1.0f;
    p.vehicle->transform()->setPosition({500.0f, 0.0f, 500.0f});
    w.frame();
    EXPECT_FLOAT_EQ(p.human->roll, 0.5f);
    EXPECT_FLOAT_EQ(p.body->angularDrag(), kDefaultDrag);
    EXPECT_EQ(Registry::playerCurrentPosition, Vector3(120.0f, 0.5f, -40.0f));
}

TEST(HumanBehaviour, OnlyLandAndShipsMakeACrash) {
    struct Case {
        const char* layer;
        bool crash;
    };
    // Every layer gets a new world and vehicle, because a crash sound still playing from the case
    // before would make the next crash free.
    for (const Case& c : {Case{"Terrain", true}, Case{"Friend", true}, Case{"Enemy", true},
                          Case{"Water", false}, Case{"Neutral", false}, Case{"Default", false},
                          Case{"EnemyBullet", false}, Case{"Torpedo", false}}) {
        SCOPED_TRACE(c.layer);
        test::CameraWorld w;
        PlayerVehicle p(w);
        p.crashInto(c.layer);
        // A crash costs 3 points of health, from 100 to 97.
        EXPECT_FLOAT_EQ(p.vehicle->health, c.crash ? 97.0f : 100.0f);
        EXPECT_EQ(p.crash->isPlaying(), c.crash);
        EXPECT_FLOAT_EQ(p.crash->volume, c.crash ? 1.0f : 0.0f);
    }
}

TEST(HumanBehaviour, ACrashWhileTheLastStillSoundsCostsNothing) {
    test::CameraWorld w;
    PlayerVehicle p(w);
    p.crashInto("Terrain");
    w.frame();
    EXPECT_LT(p.crash->volume, 1.0f) << "the crash sound fades";
    EXPECT_GT(p.crash->volume, 0.9f);
    w.seconds(2.0);
    // About 2 s in, the sound is still playing. It acts as the guard: while it plays, a further
    // crash is ignored and health stays at 97.
    p.crashInto("Terrain");
    EXPECT_FLOAT_EQ(p.vehicle->health, 97.0f);

    // Paused 4 s after the crash that started it, not after the ignored one.
    w.seconds(1.9);
    EXPECT_TRUE(p.crash->isPlaying());
    w.seconds(0.2);
    EXPECT_FALSE(p.crash->isPlaying());
    // With the sound paused the guard is gone, so this crash counts again: 97 - 3 = 94.
    p.crashInto("Enemy");
    EXPECT_FLOAT_EQ(p.vehicle->health, 94.0f);
    EXPECT_TRUE(p.crash->isPlaying());
}

TEST(HumanBehaviour, OnlineACrashSoundsButCostsNoHealth) {
    test::CameraWorld w(GameType::ONLINE_ARENA);
    PlayerVehicle p(w);
    p.crashInto("Terrain");
    // The local crash leaves health alone in an online game, but the sound still starts.
    EXPECT_FLOAT_EQ(p.vehicle->health, 100.0f);
    EXPECT_TRUE(p.crash->isPlaying());
}

TEST(HumanBehaviour, WithoutACrashSoundEveryCrashCosts) {
    test::CameraWorld w;
    PlayerVehicle p(w, false);
    ASSERT_EQ(p.human->audioSource.get(), nullptr);
    p.crashInto("Terrain");
    w.frame();
    // Only one frame after the first crash, yet it costs again: with no sound there is nothing to
    // tell that a crash is still going on. Twice 3 from 100 leaves 94.
    p.crashInto("Friend");
    // Waits beyond the 4 s after which a sound would be paused, to show that the missing source
    // does no harm then either.
    w.seconds(5.0);
    EXPECT_FLOAT_EQ(p.vehicle->health, 94.0f);
}

TEST(HumanBehaviour, DestructionIsThePlayersDefeatAndTheBehaviourStays) {
    struct Case {
        GameType type;
        GameManager::Ending::Outcome outcome;
    };
    for (const Case& c : {Case{GameType::BATTLE, GameManager::Ending::Outcome::DEFEAT},
                          Case{GameType::FREE, GameManager::Ending::Outcome::FINISHED}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        test::CameraWorld w(c.type);
        PlayerVehicle p(w);
        // Health goes to zero before the destruction is ordered, so the behaviour finds a
        // destroyed vehicle in the next frame.
        p.vehicle->health = 0.0f;
        p.vehicle->destrotSelf(10.0f, true);
        w.frame();
        GameManager& game = GameManager::instance();
        EXPECT_TRUE(game.isGameFinished);
        EXPECT_EQ(game.ending.outcome, c.outcome);
        // The event is sent exactly once in both game types, even where the outcome is FINISHED
        // and not DEFEAT.
        EXPECT_EQ(w.events("loose _reason_DESTROY"), 1);
        EXPECT_EQ(p.vehicle->getComponent<HumanBehaviourScript>(), p.human);
    }
}

} // namespace
} // namespace iw
