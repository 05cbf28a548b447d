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

#include "backends/gl/GlRenderer.h"
#include "backends/sdl/SdlPlatform.h"
#include "engine/World.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "support/SalvoScene.h"
#include "vehicles/WaterVehicleScript.h"
#include "weapons/BulletScript.h"
#include "weapons/GunScript.h"

namespace iw {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kVehicles = 16;

SdlPlatform* g_platform = nullptr;
GlRenderer* g_renderer = nullptr;

void setUpProcess() {
    Debug::setQuiet(true);
    test::SalvoScene::setUpContent();
}

// ---------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------

void printTable() {
    World world;
    world.makeCurrent();
    std::printf("| vehicle | guns (barrels) | shell | shell damage | reload s | range | torpedo | "
                "self-guided | rocket |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const char* name : test::SalvoScene::kVehicleNames) {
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

void BM_BattleFrame(benchmark::State& state) {
    test::SalvoScene battle(kVehicles, state.range(0) != 0);
    for (int i = 0; i < 200; ++i)
        battle.step(); // the rockets' blasts and the torpedoes' runs reach their steady numbers
    for (auto _ : state)
        battle.step();
}
BENCHMARK(BM_BattleFrame)->ArgName("projectiles")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---------------------------------------------------------------------------------------------
// Rendering (with --render)
// ---------------------------------------------------------------------------------------------

void renderFrame(test::SalvoScene& battle) {
    g_platform->pollEvents();
    battle.step();
    g_renderer->drawGui();
    g_renderer->finish();
    g_platform->swap();
}

/// range(0): 0 the empty sea, 1 the battle without projectiles, 2 with them.
void BM_RenderBattle(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    test::SalvoScene battle(kind == 0 ? 0 : kVehicles, kind == 2);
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
    test::SalvoScene battle(kVehicles, true);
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
