// A battle through the program's own wiring: the battle world loaded as the command line loads it,
// one enemy from its spawn points, and a test component that brings that enemy ahead of the player
// and fires the player's guns, a torpedo, a self-guided torpedo and a rocket at it. Every weapon
// must hurt it, the last one kill it, the kill must be the player's and the battle must be won
// exactly once.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameWiring.h"
#include "backends/bullet/BulletPhysics.h"
#include "battle/BattleManager.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "controls/ShipCameraScript.h"
#include "data/Vehicle.h"
#include "data/Vehicles.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "game/GameLauncher.h"
#include "game/GameManager.h"
#include "platform/analytics.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "support/TestWorld.h"
#include "vehicles/ShipScript.h"
#include "vehicles/WaterVehicleScript.h"
#include "weapons/GunScript.h"

namespace iw::test {
namespace {

/// Fires the player's weapons, one kind at a time, at the first enemy, once it has been brought
/// 260 ahead of the player and broadside on.
class WeaponsTrial : public Component {
public:
    enum class Stage { Waiting, Aiming, Guns, Torpedo, SmartTorpedo, Rocket, Done };
    Stage stage = Stage::Waiting;
    Ref<WaterVehicleScript> enemy;
    int enemyId = 0;
    bool enemyIsShip = false;
    /// The enemy's health after each weapon's hit, in the order fired.
    std::vector<float> healthAfter;
    int destroyedBy = 0;
    bool rocketReleased = false;

    static constexpr float range = 260.0f;
    static constexpr float patience = 20.0f;

    void update() override {
        WaterVehicleScript* player = GameManager::instance().currentVehicleScript.get();
        if (!player) return;
        if (stage == Stage::Waiting) {
            takeEnemy(*player);
            return;
        }
        WaterVehicleScript* target = enemy.get();
        if (target) {
            if (target->destroyedByViewId != 0) destroyedBy = target->destroyedByViewId;
            holdStill(*target);
        }
        aimCamera(*player);
        _stageTime += Time::deltaTime();
        const float health = target ? target->health : 0.0f;
        if (stage != Stage::Aiming && health < _healthAtStage) {
            healthAfter.push_back(health);
            next(health);
        } else if (_stageTime > patience) {
            next(health); // this weapon missed; the test will say so
        }
        if (stage == Stage::Aiming && _stageTime > 1.5f) next(health);
        if (_fired || !target) return;
        _fired = true;
        switch (stage) {
        case Stage::Guns:
            player->shootGuns(100, false);
            break;
        case Stage::Torpedo:
            player->releaseTorpedo();
            break;
        case Stage::SmartTorpedo:
            player->releaseSmartTorpedo();
            break;
        case Stage::Rocket:
            rocketReleased = player->releaseRocket();
            break;
        default:
            _fired = false;
        }
    }

private:
    void takeEnemy(WaterVehicleScript& player) {
        BattleManager& battle = BattleManager::instance();
        for (auto& [id, entry] : battle.enemyList) {
            WaterVehicleScript* e = entry.get();
            if (!e) continue;
            enemy = e;
            enemyId = id;
            enemyIsShip = dynamic_cast<ShipScript*>(e) != nullptr;
            const Vector3 ahead = Vectors::normalized(Vector3(player.forward().x, 0, player.forward().z));
            Vector3 p = player.position() + range * ahead;
            p.y = e->position().y;
            e->transform()->setPositionAndRotation(p, Rotations::lookRotation(Vector3(ahead.z, 0, -ahead.x)));
            _healthAtStage = e->health;
            stage = Stage::Aiming;
            return;
        }
    }

    /// The enemy lies stopped where it was put; its own behaviour stays out of the trial.
    static void holdStill(WaterVehicleScript& target) {
        if (AbstractBehaviourScript* b = target.behaviourScript.get()) {
            b->thrust = b->roll = b->pitch = 0.0f;
            b->setEnabled(false);
        }
        for (auto& gun : target.weapons.guns)
            if (gun) gun->setEnabled(false);
        if (Rigidbody* body = target.rigidbody()) body->setVelocity(Vector3(0, body->velocity().y, 0));
    }

    /// Turns the look pad's pivot as a player would: towards the enemy, and down just so far that
    /// the guns, which lay on a point along the line of sight, send their shells into its hull
    /// above the waterline.
    void aimCamera(WaterVehicleScript& player) {
        ShipCameraScript* camera = ShipCameraScript::instance.get();
        WaterVehicleScript* target = enemy.get();
        GunScript* gun = player.weapons.guns.empty() ? nullptr : player.weapons.guns.front().get();
        if (!camera || !target || !gun || gun->barrelOut.empty()) return;
        Transform* pivot = camera->parentTransfrom.get();
        if (!pivot) return;
        const Vector3 p = camera->transform()->position();
        const Vector3 muzzle = gun->barrelOut.front()->position();
        Vector3 across = target->position() - p;
        across.y = 0;
        const Vector3 h = Vectors::normalized(across);
        const float want = target->position().y + aimHeight;
        // The height of the gun's line at the enemy for a line of sight sloping by `slope`.
        auto heightAtEnemy = [&](float slope) {
            const Vector3 d = Vectors::normalized(h + Vector3(0, slope, 0));
            const float lift = gun->targetHeightDifference;
            const bool intoWater = (p + 2500.0f * d).y + lift < 0.0f;
            const Vector3 t = intoWater ? p + 1000.0f * d + Vector3(0, lift, 0) : p + 10000.0f * d + Vector3(0, 2 * lift, 0);
            const Vector3 toT = t - muzzle;
            const float along = glm::dot(Vector3(target->position() - muzzle), h);
            return muzzle.y + toT.y * along / glm::dot(toT, h);
        };
        float lo = -0.3f, hi = 0.0f;
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            (heightAtEnemy(mid) > want ? hi : lo) = mid;
        }
        const Vector3 d = Vectors::normalized(h + Vector3(0, 0.5f * (lo + hi), 0));
        const Quaternion cameraInPivot = Rotations::inverse(pivot->rotation()) * camera->transform()->rotation();
        pivot->setRotation(Rotations::lookRotation(d) * Rotations::inverse(cameraInPivot));
    }

    static constexpr float aimHeight = 1.5f;

    void next(float health) {
        stage = static_cast<Stage>(static_cast<int>(stage) + 1);
        _stageTime = 0.0f;
        _healthAtStage = health;
        _fired = false;
    }

    float _stageTime = 0.0f;
    float _healthAtStage = 0.0f;
    bool _fired = false;
};

int vehicleIndex(const std::string& name) {
    Vehicle* v = Vehicles::instance().getByName(name);
    return v ? v->id : 0;
}

TEST(WeaponsBattle, ThePlayersFourWeaponsSinkTheEnemyAheadAndTheBattleIsWonOnce) {
    // A seed whose spawn point sends a surface ship (a sunk ship credits its kill; a submarine's
    // end credits none).
    TestWorld t(3);
    t.world.setPhysics(makeBulletPhysics());
    std::vector<std::pair<int, int>> ignoredPairs;
    content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignoredPairs);
    Physics::resetLayerCollisionMatrix();
    for (auto [a, b] : ignoredPairs)
        Physics::ignoreLayerCollision(a, b, true);
    GameWiring::registerAllTypes();
    ComponentRegistry::add<WeaponsTrial>("WeaponsTrial");
    GameWiring wiring;
    AppOptions options;
    options.headless = true;
    options.dataDir = t.dataDir().str();
    options.game = "battle";
    options.enemies = 1;
    options.friends = 0;
    options.vehicle = vehicleIndex("Cruiser");
    wiring.installServices(options);
    std::string error;
    ASSERT_TRUE(wiring.startRun(options, error)) << error;
    ASSERT_TRUE(GameLauncher::waitUntilSceneRead());
    t.frame(2);

    WeaponsTrial* trial = GameObject::create("Trial")->addComponent<WeaponsTrial>();
    for (int frame = 0; frame < 40 * 120 && trial->stage != WeaponsTrial::Stage::Done; ++frame)
        t.frame();
    ASSERT_NE(trial->stage, WeaponsTrial::Stage::Waiting) << "no enemy was spawned";
    ASSERT_TRUE(trial->enemyIsShip) << "the spawn point sent a submarine; pick another seed";
    WaterVehicleScript* player = GameManager::instance().currentVehicleScript.get();
    ASSERT_NE(player, nullptr);
    const int playerId = player->viewId();

    // Every weapon hurt the enemy, the rocket last and fatally.
    ASSERT_EQ(trial->healthAfter.size(), 4u);
    for (std::size_t i = 1; i < trial->healthAfter.size(); ++i)
        EXPECT_LT(trial->healthAfter[i], trial->healthAfter[i - 1]) << i;
    EXPECT_GT(trial->healthAfter[2], 0.0f);
    EXPECT_LE(trial->healthAfter[3], 0.0f);
    EXPECT_TRUE(trial->rocketReleased);
    EXPECT_EQ(trial->destroyedBy, playerId);

    // The wreck sinks and is removed; the battle is won, once.
    t.seconds(20.0);
    EXPECT_EQ(GameManager::instance().destroyedEnemyCount, 1);
    EXPECT_TRUE(BattleManager::instance().enemyList.empty());
    EXPECT_EQ(GameLauncher::outcome(), "victory");
    const auto& events = Analytics::eventCounts();
    auto win = events.find("battle_win");
    ASSERT_NE(win, events.end());
    EXPECT_EQ(win->second, 1);
    t.world.clear();
    Physics::resetLayerCollisionMatrix();
}

} // namespace
} // namespace iw::test
