// The weapons: their table per vehicle, measured from the templates, and the cost of a battle with
// a salvo in flight. A battle of 16 vehicles (8 on each side, all from their templates, on real
// physics) is stepped with 100 shells, 20 torpedoes and 4 rockets kept in flight, against the
// same battle with no projectiles; with --render (needs a display) the same moment is also drawn
// at 1280 × 720, beside the empty sea.
//
//   iw_bench_weapons --table-only      the weapons table (Markdown)
//   iw_bench_weapons                   the table, then the simulation benchmarks
//   iw_bench_weapons --render [--screenshot FILE]   also the render benchmarks (xvfb-run)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "backends/bullet/BulletPhysics.h"
#include "backends/gl/GlRenderer.h"
#include "backends/sdl/SdlPlatform.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "controls/register_camera_types.h"
#include "data/Registry.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "game/GameManager.h"
#include "platform/log.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "vehicles/WaterVehicleScript.h"
#include "vehicles/register_vehicles_types.h"
#include "weapons/BulletScript.h"
#include "weapons/GunScript.h"
#include "weapons/ProjectileLayers.h"
#include "weapons/RocketScript.h"
#include "weapons/TorpedoScript.h"
#include "weapons/register_weapons_types.h"

namespace iw {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kFrame = 1.0 / 40.0;
constexpr int kVehicles = 16;
constexpr int kShells = 100, kTorpedoes = 20, kRockets = 4;
const char* const kNames[] = {"Cruiser",     "Destroyer",   "Helicopter Carrier", "Metal Shark",
                              "USS Freedom", "Phoebe 2020", "Poseidon S1",        "Corvette"};

SdlPlatform* g_platform = nullptr;
GlRenderer* g_renderer = nullptr;

/// Holds a vehicle still: no orders.
class Helm : public AbstractBehaviourScript {};

void setUpProcess() {
    Debug::setQuiet(true);
    Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
    std::vector<std::pair<int, int>> ignored;
    content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignored);
    for (auto [a, b] : ignored)
        Physics::ignoreLayerCollision(a, b, true);
    registerRenderTypes();
    registerPhysicsTypes();
    registerVehiclesTypes();
    registerWeaponsTypes();
    registerCameraTypes();
    GameManager::instance().gameType = GameManager::GameType::BATTLE;
}

// ---------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------

void printTable() {
    World world;
    world.makeCurrent();
    std::printf("| vehicle | guns (barrels) | shell | shell damage | reload s | range | torpedo | "
                "self-guided | rocket |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const char* name : kNames) {
        GameObject* object = Object::instantiate(Resources::load(std::string("PlayerShips/") + name));
        auto* v = object->getComponent<WaterVehicleScript>();
        int barrels = 0;
        std::string shell = "-";
        float range = 0;
        for (auto& gun : v->weapons.guns) {
            if (!gun) continue;
            barrels += static_cast<int>(gun->barrelOut.size());
            if (!gun->bullet) continue;
            shell = gun->bullet->name();
            GameObject* probe = Object::instantiate(gun->bullet);
            if (auto* b = probe->getComponent<BulletScript>())
                range = gun->bulletVelocity * static_cast<float>(b->lifeTimeOfTheBullet);
            Object::destroyImmediate(probe);
        }
        const auto& w = v->weapons;
        std::printf("| %s | %zu (%d) | %s | %.0f | %.1f | %.0f | %.0f | %.0f | %.0f |\n", name, w.guns.size(),
                    barrels, shell.c_str(), w.gunDamage, w.gunLoadingInterval, range, w.torpedoDamage,
                    w.smartTorpedoDamage, w.rocketDamage);
        Object::destroyImmediate(object);
    }
    world.clear();
}

// ---------------------------------------------------------------------------------------------
// The battle
// ---------------------------------------------------------------------------------------------

class Battle {
public:
    Battle(int vehicles, bool projectiles) : _projectiles(projectiles) {
        Random::initState(7);
        world.makeCurrent();
        world.setPhysics(makeBulletPhysics());
        GameObject* look = GameObject::create("Look");
        look->addComponent<SceneRenderSettings>()->awake();
        GameObject* sun = GameObject::create("Sun");
        sun->transform()->setRotation(Rotations::euler(40, -30, 0));
        sun->addComponent<Light>();
        GameObject* sea = GameObject::create("Sea");
        sea->setLayer(LayerMask::nameToLayer("Water"));
        sea->transform()->setPosition(Vector3(0, -50, 0));
        auto* box = sea->addComponent<BoxCollider>();
        box->setSize(Vector3(5000, 100, 5000));
        box->setIsTrigger(true);
        GameObject* camera = GameObject::create("MainCamera");
        camera->setTag("MainCamera");
        camera->transform()->setPosition(Vector3(0, 40, -120));
        camera->transform()->setRotation(Rotations::euler(10, 0, 0));
        Camera* cam = camera->addComponent<Camera>();
        cam->farClipPlane = 950;
        cam->cullingMask = LayerMask::everything & ~(1 << LayerMask::nameToLayer("UI"));
        Registry::playerCurrentPosition = Vector3(0, 0, 150);
        // Two lines facing each other across 240 m, broadside on.
        for (int i = 0; i < vehicles; ++i) {
            const bool enemy = i % 2 == 1;
            const Vector3 at(-210.0f + 60.0f * static_cast<float>(i / 2), 0, enemy ? 270.0f : 30.0f);
            GameObject* v = Object::instantiate(Resources::load(std::string("PlayerShips/") + kNames[i % 8]), at,
                                                Rotations::euler(0, enemy ? 270.0f : 90.0f, 0));
            const char* side = enemy ? "Enemy" : "Friend";
            v->setTag(side);
            v->setLayer(LayerMask::nameToLayer(side));
            v->setActive(true);
            auto* script = v->getComponent<WaterVehicleScript>();
            script->behaviourScript = v->addComponent<Helm>();
            (enemy ? _enemies : _friends).push_back(script);
        }
        for (int i = 0; i < 20; ++i)
            step(); // settle on the water
    }
    ~Battle() { world.clear(); }

    void step() {
        for (auto* group : {&_friends, &_enemies})
            for (WaterVehicleScript* v : *group)
                v->health = AbstractWaterObjectScript::fullHealth; // the fleet stays whole
        if (_projectiles) topUp();
        world.step(kFrame);
    }

    World world;

private:
    template <class T> static int alive(std::vector<Ref<T>>& list) {
        std::erase_if(list, [](const Ref<T>& r) { return !r || !r->gameObject()->isAlive(); });
        return static_cast<int>(list.size());
    }

    WaterVehicleScript* pick(bool enemy) {
        auto& side = enemy ? _enemies : _friends;
        return side[static_cast<std::size_t>(Random::range(0, static_cast<int>(side.size())))];
    }

    void topUp() {
        while (alive(_shells) < kShells) shell();
        while (alive(_torpedoes) < kTorpedoes) torpedo();
        while (alive(_rockets) < kRockets) rocket();
    }

    /// A shell from a random gun of either side at a random vehicle of the other.
    void shell() {
        const bool enemy = Random::value() < 0.5f;
        WaterVehicleScript* from = pick(enemy);
        WaterVehicleScript* to = pick(!enemy);
        GunScript* gun = from->weapons.guns.empty() ? nullptr : from->weapons.guns.front().get();
        const Vector3 start = gun ? gun->barrelOut.front()->position() : from->position() + Vector3(0, 5, 0);
        const Vector3 target = to->position() + Vector3(Random::range(-30.0f, 30.0f), Random::range(0.0f, 8.0f), 0);
        const Vector3 d = Vectors::normalized(target - start);
        GameObject* s = Object::instantiate(Resources::load("Shells/Shell_medium"), start + 9.0f * d,
                                            Rotations::lookRotation(d));
        ProjectileLayers::setRecursively(*s, ProjectileLayers::forLauncher(from->gameObject()->layer()));
        auto* b = s->getComponent<BulletScript>();
        b->ignoreLayer = from->gameObject()->layer();
        b->damage = 5;
        s->setActive(true);
        s->getComponent<Rigidbody>()->addForce(d * 350.0f, ForceMode::VelocityChange);
        _shells.push_back(b);
    }

    void torpedo() {
        const bool enemy = Random::value() < 0.5f;
        WaterVehicleScript* from = pick(enemy);
        from->releaseTorpedo(from->getTorpedoInitialPosition(), pick(!enemy)->position(), "Torpedo");
        track(_torpedoes);
    }

    void rocket() {
        const bool enemy = Random::value() < 0.5f;
        pick(enemy)->releaseRocket("Rocket", pick(!enemy)->transform());
        track(_rockets);
    }

    /// Counts the projectile a release just created (the newest object of its kind); a release
    /// that created nothing counts as one in flight, so the top-up always ends.
    template <class T> void track(std::vector<Ref<T>>& list) {
        const auto objects = world.allObjects();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (T* t = (*it)->getComponent<T>()) {
                const bool counted = std::any_of(list.begin(), list.end(), [t](const Ref<T>& r) { return r.get() == t; });
                list.push_back(counted ? list.back() : Ref<T>(t));
                return;
            }
    }

    bool _projectiles;
    std::vector<WaterVehicleScript*> _friends, _enemies;
    std::vector<Ref<BulletScript>> _shells;
    std::vector<Ref<TorpedoScript>> _torpedoes;
    std::vector<Ref<RocketScript>> _rockets;
};

void BM_BattleFrame(benchmark::State& state) {
    Battle battle(kVehicles, state.range(0) != 0);
    for (int i = 0; i < 200; ++i)
        battle.step(); // the rockets' blasts and the torpedoes' runs reach their steady numbers
    for (auto _ : state)
        battle.step();
}
BENCHMARK(BM_BattleFrame)->ArgName("projectiles")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---------------------------------------------------------------------------------------------
// Rendering (with --render)
// ---------------------------------------------------------------------------------------------

void renderFrame(Battle& battle) {
    g_platform->pollEvents();
    battle.step();
    g_renderer->drawGui();
    g_renderer->finish();
    g_platform->swap();
}

/// range(0): 0 the empty sea, 1 the battle without projectiles, 2 with them.
void BM_RenderBattle(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    Battle battle(kind == 0 ? 0 : kVehicles, kind == 2);
    battle.world.setRenderPass([&] { g_renderer->render(battle.world); });
    for (int i = 0; i < 200; ++i)
        renderFrame(battle);
    long calls = 0, triangles = 0, frames = 0;
    for (auto _ : state) {
        renderFrame(battle);
        calls = std::max(calls, RenderStats::lastFrame().drawCalls);
        triangles = std::max(triangles, RenderStats::lastFrame().triangles);
        ++frames;
    }
    state.counters["maxDrawCalls"] = static_cast<double>(calls);
    state.counters["maxTriangles"] = static_cast<double>(triangles);
}

void screenshot(const std::string& file) {
    Battle battle(kVehicles, true);
    battle.world.setRenderPass([&] { g_renderer->render(battle.world); });
    for (int i = 0; i < 200; ++i) {
        g_platform->pollEvents();
        battle.step();
        g_renderer->drawGui();
        if (i < 199) g_platform->swap();
    }
    if (g_renderer->saveScreenshot(file)) std::cout << "wrote " << file << "\n";
    g_platform->swap();
}

} // namespace
} // namespace iw

int main(int argc, char** argv) {
    bool tableOnly = false, render = false;
    std::string shot;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table-only") == 0) tableOnly = true;
        else if (std::strcmp(argv[i], "--render") == 0) render = true;
        else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) shot = argv[++i];
        else rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    iw::setUpProcess();
    iw::printTable();
    if (tableOnly) return 0;
    std::unique_ptr<iw::SdlPlatform> platform;
    std::unique_ptr<iw::GlRenderer> renderer;
    if (render || !shot.empty()) {
        iw::Screen::setSize(iw::kWidth, iw::kHeight);
        platform = std::make_unique<iw::SdlPlatform>();
        renderer = std::make_unique<iw::GlRenderer>();
        std::string error;
        if (!platform->open(iw::kWidth, iw::kHeight, error) || !renderer->init(error)) {
            std::cerr << "iw_bench_weapons: " << error << "\n";
            return 3;
        }
        iw::g_platform = platform.get();
        iw::g_renderer = renderer.get();
        if (!shot.empty()) iw::screenshot(shot);
        benchmark::RegisterBenchmark("BM_RenderBattle", iw::BM_RenderBattle)
            ->ArgName("scene")
            ->Arg(0)
            ->Arg(1)
            ->Arg(2)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
