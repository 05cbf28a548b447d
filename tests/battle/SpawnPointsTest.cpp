/*
 * Checks spawn points and checkpoints with small templates written to a temporary folder. A spawn
 * point reads its template and box, waits for its delay and creates vehicles, which are then found
 * through their side's tag and compared with the manager's roster and the tallies. Free roaming is
 * limited by the distance to the player and a cap on live vehicles, a battle by the chosen team
 * sizes. Checkpoints are passed by calling their trigger handler directly. The order of setup
 * matters: types, templates and the content root must be ready before a spawn point is made.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "battle/BattleWorld.h"
#include "battle/BornScript.h"
#include "battle/CheckpointBornPositionScript.h"
#include "battle/CheckpointScript.h"
#include "battle/register_battle_types.h"
#include "data/GameSettings.h"
#include "data/Registry.h"
#include "platform/physics.h"
#include "platform/resources.h"

namespace iw::test {
namespace {

using GameType = GameManager::GameType;
using VehicleType = BornScript::VehicleType;

/// Templates written for these tests: a vehicle, an object without a vehicle, a checkpoint.
class SpawnWorld : public BattleWorld {
public:
    // Registers the component types the templates name, writes the templates and then points the
    // resource loader at them. The count of live characters belongs to a singleton, so it is set
    // to zero for the new world.
    explicit SpawnWorld(GameType type) : BattleWorld(type) {
        registerBattleTypes();
        registerPhysicsTypes();
        write(
            "SpawnTest/Boat.json",
            R"({"name": "Boat", "active": false, "components": [{"type": "WaterVehicleScript", "behaviourType": 99}],
                  "children": [{"name": "Deck"}]})");
        // A valid template without any component, used to show that a spawn point refuses what is
        // not a vehicle.
        write("SpawnTest/Rock.json", R"({"name": "Rock", "active": false})");
        write("SpawnTest/Checkpoint.json",
              R"({"name": "Checkpoint", "tag": "Checkpoint", "components": [{"type": "CheckpointScript"},
                  {"type": "BoxCollider", "isTrigger": true, "size": [20, 20, 20]}]})");
        Resources::setContentRoot(_content.str());
        GameManager::instance().createdCharactersCount = 0;
    }
    // The objects are cleared first, while their templates can still be reached. The content root
    // then leaves the temporary folder before that member is destroyed, and the count is zeroed
    // last so that nothing done while clearing carries over.
    ~SpawnWorld() override {
        world.clear();
        Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
        GameManager::instance().createdCharactersCount = 0;
    }

    BornScript* spawnPoint(VehicleType type, const Vector3& position,
                           const std::string& templ = "SpawnTest/Boat") {
        GameObject* o = GameObject::create("Spawn");
        o->transform()->setPosition(position);
        // The spawn area is taken from the x and z size of this box, so the default point gets a
        // bornRadius of (40, 60).
        o->addComponent<BoxCollider>()->setSize({40, 10, 60});
        // The object is inactive while the component is added and filled in, and its start-up work
        // sees the finished settings once it is switched on again.
        o->setActive(false);
        auto* born = o->addComponent<BornScript>();
        born->vehicleType = type;
        // An empty template name leaves the list empty, which is the broken spawn point one test
        // needs.
        if (!templ.empty()) born->characters = {Resources::load(templ)};
        // Equal ends remove the randomness: the delay is 3 seconds, and the waits of 3.1 seconds
        // in the tests rely on it.
        born->bornFrequency = Vector2(3, 3);
        o->setActive(true);
        return born;
    }
    // Searches by side tag, so the player's vehicle is left out. The result is grouped as enemies,
    // friends and neutrals, not ordered by creation.
    static std::vector<WaterVehicleScript*> vehicles() {
        std::vector<WaterVehicleScript*> out;
        for (const char* tag : {"Enemy", "Friend", "Neutral"})
            for (GameObject* g : GameObject::findGameObjectsWithTag(tag))
                if (auto* v = g->getComponent<WaterVehicleScript>()) out.push_back(v);
        return out;
    }

private:
    void write(const std::string& path, const std::string& text) {
        // The folders come first, because opening an output file does not create them. Files go
        // below "templates", while a load names them without that folder and without the
        // extension.
        std::filesystem::create_directories((_content.path() / "templates" / path).parent_path());
        std::ofstream(_content.path() / "templates" / path) << text;
    }
    TempDir _content;
};

TEST(SpawnPoint, DelayIsClampedAndVehiclesTakeTheSideAndTheBox) {
    SpawnWorld w(GameType::FREE);
    BornScript* born = w.spawnPoint(VehicleType::ENEMY, {500, 0, 0});
    // Whatever is drawn between 0 and 1 is raised to the lower limit of 3, and the draw between
    // 200 and 300 below is cut to the upper limit of 100.
    born->bornFrequency = Vector2(0, 1);
    EXPECT_FLOAT_EQ(born->getBornFrequency(), 3.0f);
    born->bornFrequency = Vector2(200, 300);
    EXPECT_FLOAT_EQ(born->getBornFrequency(), 100.0f);
    EXPECT_EQ(born->bornRadius, Vector2(40, 60));

    // Called directly, so the delay plays no part and exactly one vehicle is expected.
    ASSERT_TRUE(born->createCharacter());
    auto made = SpawnWorld::vehicles();
    ASSERT_EQ(made.size(), 1u);
    GameObject* boat = made[0]->gameObject();
    EXPECT_TRUE(boat->activeSelf());
    EXPECT_EQ(boat->tag(), "Enemy");
    // The template gives the child no layer, so finding "Enemy" there shows that the side is
    // passed on to the children as well.
    EXPECT_EQ(LayerMask::layerToName(boat->transform()->find("Deck")->gameObject()->layer()), "Enemy");
    EXPECT_EQ(boat->name(), "Enemy_vehicle_1");
    EXPECT_EQ(made[0]->bornScript.get(), born);
    const Vector3 p = boat->transform()->position();
    // The box size serves as the reach to either side of the point: up to 40 in x around 500 and
    // up to 60 in z around 0. The height is not random.
    EXPECT_LE(std::abs(p.x - 500), 40.0f);
    EXPECT_LE(std::abs(p.z), 60.0f);
    EXPECT_FLOAT_EQ(p.y, 0.6f);
    EXPECT_EQ(GameManager::instance().createdCharactersCount, 1);
    EXPECT_EQ(BornScript::tally().created[0], 1);
}

TEST(SpawnPoint, FreeRoamingWorksInTheBandAroundThePlayerUpToTheCap) {
    struct Case {
        VehicleType type;
        float distance;
        bool creates;
    };
    // Enemies and friends need a player neither too near nor too far: 150 and 1100 create nothing,
    // 500 does. Neutral traffic has no lower limit, as 0 works, and reaches further out, to
    // somewhere between 2000 and 2200.
    for (const Case c : {Case{VehicleType::ENEMY, 150, false}, Case{VehicleType::ENEMY, 500, true},
                         Case{VehicleType::FRIEND, 1100, false}, Case{VehicleType::NEUTRAL, 0, true},
                         Case{VehicleType::NEUTRAL, 2000, true}, Case{VehicleType::NEUTRAL, 2200, false}}) {
        SpawnWorld w(GameType::FREE);
        Registry::playerCurrentPosition = Vector3(0, 0, 0);
        w.spawnPoint(c.type, {c.distance, 0, 0});
        w.seconds(3.1);
        EXPECT_EQ(SpawnWorld::vehicles().size(), c.creates ? 1u : 0u) << c.distance;
    }
    SpawnWorld w(GameType::FREE);
    Registry::playerCurrentPosition = Vector3(0, 0, 0);
    BornScript* a = w.spawnPoint(VehicleType::ENEMY, {500, 0, 0});
    BornScript* n = w.spawnPoint(VehicleType::NEUTRAL, {0, 0, 500});
    // With 0 the points still go on until the overall cap is reached, so 0 means no limit per
    // point.
    a->maxCharactersOnScene = n->maxCharactersOnScene = 0;
    w.seconds(60);
    EXPECT_EQ(SpawnWorld::vehicles().size(), static_cast<std::size_t>(GameSettings::maxCharactersCount));
    // Each removal lowers the live count again (neutral traffic included) and restarts the cadence.
    for (WaterVehicleScript* v : SpawnWorld::vehicles())
        v->destrotSelf(0, false);
    w.frame();
    EXPECT_EQ(GameManager::instance().createdCharactersCount, 0);
    EXPECT_TRUE(SpawnWorld::vehicles().empty());
    // One delay after the restart each of the two points has created one vehicle, which gives 2.
    w.seconds(3.1);
    EXPECT_EQ(SpawnWorld::vehicles().size(), 2u);
    EXPECT_EQ(BornScript::tally().mostAlive, GameSettings::maxCharactersCount);
}

TEST(SpawnPoint, ABattleCreatesAtMostTheChosenTeams) {
    SpawnWorld w(GameType::BATTLE);
    GameManager::instance().setEnemyCount(4);
    GameManager::instance().setFriendCount(3);
    Registry::playerCurrentPosition = Vector3(90000, 0, 0); // the distance band does not apply
    BornScript* enemies = w.spawnPoint(VehicleType::ENEMY, {0, 0, 0});
    BornScript* friends = w.spawnPoint(VehicleType::FRIEND, {0, 0, 3000});
    // The point may hold 2 enemies at a time, so the third and fourth can appear only after
    // earlier ones have been destroyed.
    enemies->maxCharactersOnScene = 2;
    WaterVehicleScript* player = w.vehicle("Player", {0, 0, -3000});
    // The player takes one place among the friends, so the side's limit of 3 + 1 still leaves room
    // for 3 computer friends.
    BattleManager::instance().playerBornEvent(player->getInstanceID(), player);
    // Each round leaves time for several delays of 3 seconds, then destroys enemies while more
    // than one is on the roster. The last one is spared so that the battle is not won; 4 created
    // less 1 spared gives the 3 destroyed below.
    for (int round = 0; round < 6; ++round) {
        w.seconds(10);
        for (WaterVehicleScript* v : SpawnWorld::vehicles())
            if (v->compareTag("Enemy") && BattleManager::instance().enemyList.size() > 1)
                v->destrotSelf(0, true);
        w.frame();
    }
    EXPECT_EQ(BornScript::tally().created[0], 4) << "deaths do not lower the battle's count";
    EXPECT_EQ(BornScript::tally().created[1], 3);
    EXPECT_EQ(BattleManager::instance().destroyedEnemiesCount, 3);
    EXPECT_LE(enemies->charactersOnScene, 2);
    EXPECT_EQ(friends->charactersOnScene, 3);
}

TEST(SpawnPoint, BadSpawnPointsAndTemplatesAreLoggedOnceAndTheRestPlays) {
    SpawnWorld w(GameType::BATTLE);
    LogCapture log;
    BornScript* none = w.spawnPoint(VehicleType::ENEMY, {0, 0, 0}, "");
    // The names are given before the first delay has run out, so the logged lines carry them.
    none->gameObject()->setName("Empty");
    BornScript* rock = w.spawnPoint(VehicleType::ENEMY, {0, 0, 500}, "SpawnTest/Rock");
    rock->gameObject()->setName("Rocky");
    BornScript* flat = w.spawnPoint(VehicleType::FRIEND, {0, 0, 900});
    flat->gameObject()->setName("Flat");
    // Set after the point was switched on, because it takes its area from the box and would
    // otherwise overwrite the zero.
    flat->bornRadius = Vector2(0, 0);
    BornScript* good = w.spawnPoint(VehicleType::FRIEND, {0, 0, 1500});
    // Enough for attempts at 3, 6 and 9 seconds, so a complaint repeated on each attempt would
    // show as a count above 1.
    w.seconds(10);
    // Counts the lines that contain the text, so whatever else stands in a line does not matter.
    auto count = [&](const std::string& part) {
        return std::count_if(log.lines().begin(), log.lines().end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("Empty: spawn point has no vehicle templates"), 1);
    EXPECT_EQ(count("Flat: spawn point has no box"), 1);
    EXPECT_EQ(count("Rocky: template SpawnTest/Rock has no vehicle component"), 1);
    EXPECT_GE(good->charactersOnScene, 2);
    EXPECT_EQ(rock->charactersOnScene, 0);
}

TEST(Checkpoints, APassCreatesTheNextAtANeighbourOfItsPlace) {
    SpawnWorld w(GameType::FREE);
    auto place = [&](const std::string& name, const Vector3& at) {
        GameObject* o = GameObject::create(name);
        o->transform()->setPosition(at);
        auto* p = o->addComponent<CheckpointBornPositionScript>();
        p->checkpointPrefab = Resources::load("SpawnTest/Checkpoint");
        return p;
    };
    auto* a = place("A", {0, 0, 0});
    auto* b = place("B", {0, 0, 400});
    // Each place has the other as its only neighbour, which makes the choice of the next place
    // predictable.
    a->nearPositions = {Ref<GameObject>(b->gameObject())};
    b->nearPositions = {Ref<GameObject>(a->gameObject())};
    // Set before the first frame, in which the starting place creates the first checkpoint. It
    // appears at the neighbour B, not at A itself.
    a->isStarter = true;
    w.frame();
    auto checkpoints = [] {
        std::vector<CheckpointScript*> out;
        for (GameObject* g : GameObject::findGameObjectsWithTag("Checkpoint"))
            if (auto* c = g->getComponent<CheckpointScript>()) out.push_back(c);
        return out;
    };
    auto first = checkpoints();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->transform()->position(), Vector3(0, 0, 400));
    // The checkpoint remembers the place it stands on. Its successor is chosen from that place's
    // neighbours, so after B the next one must be at A.
    EXPECT_EQ(first[0]->parentPosition.get(), b);

    // A child collider of the player's vehicle passes it; anything else does not.
    GameObject* player = SpawnWorld::sideObject("Player", {0, 0, 400});
    // The mast is not marked as the player itself, so the handler has to recognise the vehicle
    // above it.
    GameObject* mast = GameObject::create("Mast");
    mast->transform()->setParent(player->transform(), false);
    auto* mastCollider = mast->addComponent<BoxCollider>();
    GameObject* stranger = SpawnWorld::sideObject("Enemy", {0, 0, 400});
    first[0]->onTriggerEnter(stranger->addComponent<BoxCollider>());
    EXPECT_FALSE(first[0]->passed);
    first[0]->onTriggerEnter(mastCollider);
    EXPECT_TRUE(first[0]->passed);
    // The collider is switched off on passing, so the checkpoint cannot be triggered a second time
    // before it is removed.
    EXPECT_FALSE(first[0]->getComponent<BoxCollider>()->enabled());
    // Gives the passed checkpoint time to go and its successor time to appear before they are
    // counted.
    w.frame(2);
    auto next = checkpoints();
    ASSERT_EQ(next.size(), 1u) << "the passed one is gone, its successor is there";
    EXPECT_EQ(next[0]->transform()->position(), Vector3(0, 0, 0));
}

} // namespace
} // namespace iw::test
