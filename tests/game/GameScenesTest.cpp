/*
 * Loads the game's real scenes and checks that their layout meets what the game code relies on:
 * named start objects, cameras, layers, deep water at the starts, and a boundary wide enough for
 * spawning. SceneContent loads one scene into a fresh world and offers two queries, components by
 * type and land height at a point, on which most checks rest. gameScenes() lists the playable
 * scenes with their start objects, and several tests run over that list. The later tests look
 * closer at the volcano arena, computer ships and patrol routes, and the intro's handover to the
 * menu.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GameWorld.h"
#include "battle/BornScript.h"
#include "battle/CheckpointScript.h"
#include "battle/register_battle_types.h"
#include "behaviours/NavigationManager.h"
#include "behaviours/NavigationPoint.h"
#include "behaviours/register_behaviours_types.h"
#include "data/GameSettings.h"
#include "game/GameScript.h"
#include "game/IntroLoader.h"
#include "game/IslandShape.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scenes.h"

namespace iw {
namespace {

using GameType = GameManager::GameType;

/// A scene of the game's content, loaded in a fresh world.
class SceneContent {
public:
    // The physics types are registered before the load because the scene's colliders are created
    // during it. A failed load does not throw; it leaves loaded false, which tests must assert
    // before they query anything.
    SceneContent(const std::string& scene, GameType type) : w(type) {
        registerPhysicsTypes();
        SceneManager::loadScene(scene);
        loaded = w.runUntilActive(scene);
    }
    // Walks the world anew on each call, so the result reflects the objects at that moment. The
    // pointers are not owned and must not outlive the world.
    template <class T> std::vector<T*> all() const {
        std::vector<T*> out;
        for (GameObject* g : w.world.allObjects())
            for (T* c : g->getComponents<T>())
                out.push_back(c);
        return out;
    }
    /// The highest land at a point over every island of the scene.
    float groundAt(const Vector3& p) const {
        // Stays at -1000 when the scene has no island, which counts as very deep water in the
        // checks below.
        float h = -1000;
        for (IslandShape* s : all<IslandShape>()) {
            const Vector3 c = s->transform()->position();
            // Heights are asked for relative to the island's centre: for an island at x 200, z 50,
            // the point x 210, z 45 becomes (10, -5). The island's rotation, scale and height are
            // not applied.
            h = std::max(h, s->heightAt(p.x - c.x, p.z - c.z));
        }
        return h;
    }

    test::GameWorld w;
    bool loaded = false;
};

// A playable scene, the game type it is loaded with and the names of its start objects.
struct GameScene {
    const char* name;
    GameType type;
    std::vector<std::string> starts;
};

// The arena's names run from OnlineStartPosition1 to OnlineStartPosition19, counting from one.
std::vector<GameScene> gameScenes() {
    std::vector<std::string> online;
    for (int n = 1; n <= 19; ++n)
        online.push_back("OnlineStartPosition" + std::to_string(n));
    return {{"ocean", GameType::FREE, {"FirstStartPosition"}},
            {"Ocean-Battle", GameType::BATTLE, {"BattleStartPosition"}},
            {"Reef-Battle", GameType::BATTLE, {"BattleStartPosition"}},
            {"Online-Volcano", GameType::ONLINE_ARENA, online}};
}

// An ASSERT here returns from this helper alone, so the calling test carries on with its start
// objects after a missing camera.
void expectCameras(const SceneContent& s) {
    GameObject* main = GameObject::find("MainCamera");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->tag(), "MainCamera");
    EXPECT_NE(main->getComponent<Camera>(), nullptr);
    GameObject* ui = GameObject::find("UICamera");
    ASSERT_NE(ui, nullptr);
    Camera* uiCamera = ui->getComponent<Camera>();
    ASSERT_NE(uiCamera, nullptr);
    EXPECT_TRUE(uiCamera->orthographic);
    // The mask must equal the UI layer exactly; one more layer would draw world objects a second
    // time through this camera.
    EXPECT_EQ(uiCamera->cullingMask, LayerMask::getMask({"UI"}));
    EXPECT_FALSE(s.all<Light>().empty());
    EXPECT_EQ(s.all<SceneRenderSettings>().size(), 1u);
}

TEST(GameScenes, EachHoldsOneSceneStartCamerasAndItsStartObjectsInOpenWater) {
    for (const GameScene& scene : gameScenes()) {
        SCOPED_TRACE(scene.name);
        SceneContent s(scene.name, scene.type);
        ASSERT_TRUE(s.loaded);
        EXPECT_EQ(s.all<GameScript>().size(), 1u);
        expectCameras(s);
        for (const std::string& start : scene.starts) {
            SCOPED_TRACE(start);
            GameObject* marker = GameObject::find(start);
            ASSERT_NE(marker, nullptr);
            // Land must lie more than 5 units below the surface, not merely under it.
            EXPECT_LT(s.groundAt(marker->transform()->position()), -5.0f);
        }
    }
}

TEST(GameScenes, SeaIsWideEnoughForTheSpawnBandAndEndsAtTheBoundary) {
    for (const GameScene& scene : gameScenes()) {
        SCOPED_TRACE(scene.name);
        SceneContent s(scene.name, scene.type);
        ASSERT_TRUE(s.loaded);

        GameObject* boundary = GameObject::find("Boundary");
        ASSERT_NE(boundary, nullptr);
        EXPECT_EQ(boundary->layer(), LayerMask::nameToLayer("Default"));
        std::vector<BoxCollider*> walls = boundary->getComponents<BoxCollider>();
        ASSERT_EQ(walls.size(), 4u);
        float half = 1e9f;
        for (BoxCollider* wall : walls) {
            EXPECT_FALSE(wall->isTrigger());
            const Vector3 c = wall->center(), size = wall->size();
            // Finds a wall's inner face from the origin. A wall centred at x 3000, 100 thick and
            // 6100 long gives 2950 along x and -3050 along z, and the larger is its distance. The
            // nearest wall sets half. Centres are taken as they stand, so this holds while the
            // Boundary object sits unscaled at the origin.
            half = std::min(half, std::max(std::abs(c.x) - size.x / 2, std::abs(c.z) - size.z / 2));
            EXPECT_LT(c.y - size.y / 2, -50.0f) << "walls reach under the surface";
        }
        EXPECT_GE(2 * half, 2 * GameSettings::freezeDistance) << "several kilometres of sea";
        for (const std::string& start : scene.starts) {
            const Vector3 p = GameObject::find(start)->transform()->position();
            // The left side is the start's distance to the nearest side of the square: with half
            // at 3000, a start at x 400, z -900 has 2100 left.
            EXPECT_GE(half - std::max(std::abs(p.x), std::abs(p.z)),
                      GameSettings::bornPositionMaxFreezeDistance)
                << start << ": the whole spawn band lies inside the boundary";
        }

        GameObject* sea = GameObject::find("Sea");
        ASSERT_NE(sea, nullptr);
        EXPECT_EQ(sea->layer(), LayerMask::nameToLayer("Water"));
        auto* volume = sea->getComponent<BoxCollider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger());
        // The water's surface must be at height zero, the level from which the depth checks in
        // this suite are measured.
        const float top = sea->transform()->position().y + volume->center().y + volume->size().y / 2;
        EXPECT_NEAR(top, 0.0f, 1e-3f);
        // The water volume has to reach the walls, or a ship could leave the water before meeting
        // the boundary.
        EXPECT_GE(volume->size().x / 2, half);
        EXPECT_GE(volume->size().z / 2, half);
    }
}

TEST(GameScenes, IslandsAreHeightfieldsOnTheTerrainLayerRisingAboveTheSea) {
    for (const GameScene& scene : gameScenes()) {
        SCOPED_TRACE(scene.name);
        SceneContent s(scene.name, scene.type);
        ASSERT_TRUE(s.loaded);
        std::vector<IslandShape*> islands = s.all<IslandShape>();
        EXPECT_GE(islands.size(), 3u);
        for (IslandShape* island : islands) {
            SCOPED_TRACE(island->gameObject()->name());
            ASSERT_NE(island->terrain(), nullptr);
            EXPECT_EQ(island->terrain()->gameObject()->layer(), LayerMask::nameToLayer("Terrain"));
            // Sampled at three tenths of the radius rather than at the centre, where a volcano has
            // its crater.
            EXPECT_GT(island->heightAt(island->radius * 0.3f, 0), 10.0f);
        }
    }
}

TEST(GameScenes, VolcanoArenaIsARingOfSeaAroundAVolcano) {
    SceneContent s("Online-Volcano", GameType::ONLINE_ARENA);
    ASSERT_TRUE(s.loaded);
    GameObject* volcano = GameObject::find("Volcano");
    ASSERT_NE(volcano, nullptr);
    auto* shape = volcano->getComponent<IslandShape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_GT(shape->craterRadius, 0.0f);
    // The rim must stand higher than the middle, otherwise the peak would be an ordinary hill.
    EXPECT_GT(shape->heightAt(shape->craterRadius, 0), shape->heightAt(0, 0)) << "a crater at the top";
    for (int n = 1; n <= 19; ++n) {
        const Vector3 p =
            GameObject::find("OnlineStartPosition" + std::to_string(n))->transform()->position();
        EXPECT_GT(Vectors::magnitude(p - volcano->transform()->position()), shape->extent());
    }
}

// Both scenes are checked for ship spawns; the patrol routes, neutral ships and checkpoint are
// checked in the free ocean alone.
TEST(GameScenes, ComputerShipsSpawnWaypointsAndCheckpointsLieInOpenWater) {
    registerBattleTypes();
    registerBehavioursTypes();
    for (const auto& [scene, type] :
         {std::pair{"ocean", GameType::FREE}, {"Ocean-Battle", GameType::BATTLE}}) {
        // The navigation manager is shared and outlives a world, so points from an earlier scene
        // would shift the indices used in the path search below.
        NavigationManager::instance().clear();
        SceneContent c(scene, type);
        ASSERT_TRUE(c.loaded) << scene;
        std::set<BornScript::VehicleType> sides;
        for (BornScript* born : c.all<BornScript>()) {
            sides.insert(born->vehicleType);
            EXPECT_FALSE(born->characters.empty()) << born->gameObject()->name();
            const Vector3 p = born->transform()->position();
            // Tests the four corners of the spawn rectangle; bornRadius.y is its half-size along
            // z. A centre at x 100, z 200 with radii 30 and 20 gives corners at x 70 and 130, z
            // 180 and 220.
            for (float dx : {-1.0f, 1.0f})
                for (float dz : {-1.0f, 1.0f}) {
                    const Vector3 corner = p + Vector3(dx * born->bornRadius.x, 0, dz * born->bornRadius.y);
                    EXPECT_LT(c.groundAt(corner), -1.0f) << scene << " " << born->gameObject()->name();
                }
        }
        EXPECT_TRUE(sides.count(BornScript::VehicleType::ENEMY)) << scene;
        EXPECT_TRUE(sides.count(BornScript::VehicleType::FRIEND)) << scene;
        if (type == GameType::BATTLE) continue;
        EXPECT_TRUE(sides.count(BornScript::VehicleType::NEUTRAL));

        // Patrol routes: every edge runs through open water.
        const std::vector<NavigationPoint*> waypoints = c.all<NavigationPoint>();
        ASSERT_GE(waypoints.size(), 4u);
        for (NavigationPoint* w : waypoints) {
            EXPECT_FALSE(w->neighborPoints.empty()) << w->gameObject()->name();
            for (const Ref<NavigationPoint>& n : w->neighborPoints) {
                ASSERT_TRUE(n) << w->gameObject()->name();
                // Samples the edge at steps of a twentieth, so a 400-unit edge is checked about
                // every 20 units. Land narrower than a step can fall between two samples.
                for (float t = 0; t <= 1.0f; t += 0.05f) {
                    const Vector3 at =
                        Vectors::lerp(w->transform()->position(), n->transform()->position(), t);
                    EXPECT_LT(c.groundAt(at), -1.0f)
                        << w->gameObject()->name() << " to " << n->gameObject()->name();
                }
            }
        }
        // A path from the first to the last point shows that the links join up across the route,
        // which neighbour lists that are merely non-empty would not.
        EXPECT_FALSE(NavigationManager::instance()
                         .findTheShortestPath(0, static_cast<int>(waypoints.size()) - 1)
                         .empty());
        // The count is taken after the scene's scripts have had frames to run.
        c.w.frame(2);
        EXPECT_EQ(c.all<CheckpointScript>().size(), 1u) << "one chain, one checkpoint";
    }
    NavigationManager::instance().clear();
}

TEST(IntroScene, AnimationLoadsTheMenuAndHandsOverAtItsEnd) {
    test::GameWorld w;
    SceneManager::loadScene("intro");
    ASSERT_TRUE(w.runUntilActive("intro"));
    GameObject* intro = GameObject::find("IntroLoader");
    ASSERT_NE(intro, nullptr);
    IntroLoader* loader = intro->getComponent<IntroLoader>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->sceneToLoad, "menu");
    EXPECT_FALSE(loader->loaderHolder->activeSelf());

    // Two seconds is long enough for the animation to begin loading the menu but too short for the
    // handover, so the intro must still be active.
    w.seconds(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "intro");
    EXPECT_NE(loader->asyncLoad, nullptr) << "the animation started loading the menu";

    EXPECT_TRUE(w.runUntilActive("menu"));
    EXPECT_NE(GameObject::find("Music"), nullptr);
    EXPECT_NE(GameObject::find("UICamera"), nullptr);
    EXPECT_EQ(w.totalEvents(), 0) << "the intro is no page switch of the screens";
}

} // namespace
} // namespace iw
