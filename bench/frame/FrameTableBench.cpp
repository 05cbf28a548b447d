// The frame budget in one table, in one run:
//   - the simulation frame of a 15-ship fleet under way (the vehicles' templates, headless, Bullet)
//     and of an 8v8 battle (behaviours, guns, shells, HUD-free), each against the time Bullet itself
//     spends stepping the same bodies inside those very frames;
//   - under a display, the render frames of bench/render (the empty sea, 16 vehicles in view, a
//     salvo in flight, each at the render scales of the quality modes) with LP_NUM_THREADS=2 and
//     with llvmpipe's default threads, by running iw_bench_render twice, with their draw calls and
//     triangles.
//
//   iw_bench_frame                  everything (the render rows need DISPLAY, e.g. under
//                                   xvfb-run -a -s "-screen 0 1280x720x24")
//   iw_bench_frame --simulation     the simulation rows only
//   iw_bench_frame --fleet N        the fleet row only, one run, after N more frames under way
//                                   (for a profiler)
//   IW_BENCH_BLOCKS=1 iw_bench_frame ...   also each block kept, on stderr
//
// Bullet's share is timed by its own tick callbacks (from the start to the end of each internal
// step), so both figures come from the same frames in the same state: no second world is stepped
// apart from the game, whose bodies would drift off without the game's forces. Each simulation is
// run three times from its seed; see combine() for how the runs make one row.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameWiring.h"
#include "backends/bullet/BulletPhysics.h"
#include "backends/bullet/BulletStepClock.h"
#include "battle/BattleManager.h"
#include "behaviours/AbstractBehaviourScript.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "game/GameLauncher.h"
#include "game/GameManager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 40.0;
constexpr int kFleetSize = 15;
constexpr float kFleetSpacing = 200.0f;
constexpr int kBlockFrames = 200;
constexpr int kBlocks = 7;
const char* const kShips[] = {"Cruiser",     "Destroyer",   "Helicopter Carrier", "Metal Shark",
                              "USS Freedom", "Phoebe 2020", "Corvette"};

struct Row {
    std::string what;
    double frameMs = 0, bulletMs = 0;
    double ratioLow = 0, ratioHigh = 0;
};

struct Block {
    double frameMs = 0, bulletMs = 0;
};

/// One seeded run: what it simulated, and its blocks of frames in order.
struct Run {
    std::string what;
    std::vector<Block> blocks;
};

constexpr int kRuns = 3;

std::vector<Block> measure(World& world) {
    BulletStepClock::attach(world);
    std::vector<Block> blocks;
    for (int b = 0; b < kBlocks; ++b) {
        BulletStepClock::reset();
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlockFrames; ++i)
            world.step(kFrame);
        const double frameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kBlockFrames;
        blocks.push_back({frameMs, BulletStepClock::seconds() * 1000.0 / kBlockFrames});
    }
    return blocks;
}

/// The runs repeat the same seeded simulation, so block b of every run is the same work: the
/// quickest run of each block is kept (the load of the machine only ever slows a block down), and
/// the row covers the whole measured stretch, every block, with the spread of the ratio across them.
/// (The blocks are not alike: the fleet's turning circles cross, so its later blocks have contacts
/// for Bullet to solve, and its first guns fire in the first block.)
Row combine(const std::vector<Run>& runs) {
    Row row{runs.empty() ? std::string() : runs.front().what, 0, 0, 1e9, 0};
    for (int b = 0; b < kBlocks; ++b) {
        const Block* best = nullptr;
        for (const Run& r : runs)
            if (static_cast<int>(r.blocks.size()) > b && (!best || r.blocks[b].frameMs < best->frameMs))
                best = &r.blocks[b];
        if (!best) continue;
        row.frameMs += best->frameMs / kBlocks;
        row.bulletMs += best->bulletMs / kBlocks;
        const double ratio = best->bulletMs > 0 ? best->frameMs / best->bulletMs : 0;
        if (std::getenv("IW_BENCH_BLOCKS"))
            std::fprintf(stderr, "%s, block %d: %.4f ms, Bullet %.4f ms, %.2fx\n", row.what.c_str(), b,
                         best->frameMs, best->bulletMs, ratio);
        row.ratioLow = std::min(row.ratioLow, ratio);
        row.ratioHigh = std::max(row.ratioHigh, ratio);
    }
    return row;
}

/// Holds the fleet's orders: full ahead, half helm. Registered like the game's own behaviours, so
/// the frame loop calls only the hooks it has (none): an unregistered class is called in all four.
class Helm : public AbstractBehaviourScript {};

Run fleet(int profileFrames) {
    Random::initState(3);
    GameManager::instance().gameType = GameManager::GameType::BATTLE;
    World world;
    world.makeCurrent();
    world.setPhysics(makeBulletPhysics());
    std::vector<WaterVehicleScript*> fleetShips;
    for (int i = 0; i < kFleetSize; ++i) {
        const std::string name = kShips[i % (sizeof kShips / sizeof *kShips)];
        GameObject* object =
            Object::instantiate(Resources::load("PlayerShips/" + name),
                                Vector3(kFleetSpacing * (i % 5), 0, kFleetSpacing * (i / 5)), Rotations::identity());
        object->setTag("Friend");
        object->setLayer(LayerMask::nameToLayer("Friend"));
        object->setActive(true);
        auto* helm = object->addComponent<Helm>();
        helm->thrust = 1.0f;
        helm->roll = 0.5f;
        object->getComponent<WaterVehicleScript>()->behaviourScript = helm;
        fleetShips.push_back(object->getComponent<WaterVehicleScript>());
    }
    world.run(5.0, kFrame);
    for (int i = 0; i < profileFrames; ++i)
        world.step(kFrame);
    float speed = 0;
    for (auto* v : fleetShips)
        speed += v->speed();
    char what[96];
    std::snprintf(what, sizeof what, "%zu-ship fleet under way (%.1f m/s on average), turning", fleetShips.size(),
                  static_cast<double>(speed / static_cast<float>(fleetShips.size())));
    Run run{what, measure(world)};
    world.clear();
    return run;
}

Run battle(const std::string& dir) {
    std::filesystem::create_directories(dir);
    auto store = openPrefsStore(dir);
    PrefsStore::install(store.get());
    Random::initState(7);
    World world;
    world.makeCurrent();
    world.setPhysics(makeBulletPhysics());
    std::string error;
    Run run{"8v8 battle (16 vehicles, guns, shells)", {}};
    if (GameLauncher::launch({"battle", 8, 7, "medium", "", std::nullopt}, error)) {
        GameLauncher::waitUntilSceneRead();
        world.run(40.0, kFrame); // every spawn point has filled its side by now
        const std::size_t alive =
            BattleManager::instance().enemyList.size() + BattleManager::instance().friendList.size();
        run = {"8v8 battle (" + std::to_string(alive) + " vehicles, guns, shells)", measure(world)};
    } else {
        std::fprintf(stderr, "iw_bench_frame: cannot start the battle: %s\n", error.c_str());
    }
    world.clear();
    PrefsStore::install(nullptr);
    return run;
}

/// One benchmark of bench/render: its name, milliseconds per frame and the last frame's counts.
struct RenderRow {
    std::string name;
    double ms = -1, drawCalls = 0, triangles = 0;
};

/// bench/render's scenes with LP_NUM_THREADS set (or not); empty when the program fails.
std::vector<RenderRow> renderFrames(const std::string& program, const char* threads, const std::string& dir) {
    const std::string out = dir + "/render-" + (threads ? threads : "default") + ".json";
    std::string cmd = threads ? std::string("LP_NUM_THREADS=") + threads + " " : std::string("env -u LP_NUM_THREADS ");
    cmd += "'" + program + "' --benchmark_format=json --benchmark_out='" + out +
           "' --benchmark_out_format=json >/dev/null 2>&1";
    std::vector<RenderRow> rows;
    if (std::system(cmd.c_str()) != 0) return rows;
    try {
        const nlohmann::json j = nlohmann::json::parse(std::ifstream(out));
        for (const auto& b : j.at("benchmarks"))
            rows.push_back({b.value("name", std::string()), b.value("real_time", -1.0),
                            b.value("drawCalls", 0.0), b.value("triangles", 0.0)});
    } catch (...) {
        rows.clear();
    }
    return rows;
}

/// "BM_RenderOcean/16/75/min_time:3.000" → "16 vehicles in view (world at 75 %)".
std::string sceneName(const std::string& benchmark) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = benchmark.find('/', from)) != std::string::npos; from = at + 1)
        parts.push_back(benchmark.substr(from, at - from));
    parts.push_back(benchmark.substr(from));
    std::string what, scale;
    if (parts[0] == "BM_RenderOcean" && parts.size() >= 3) {
        what = parts[1] == "0" ? "empty sea" : parts[1] + " vehicles in view";
        scale = parts[2];
    } else if (parts[0] == "BM_RenderSalvo" && parts.size() >= 2) {
        what = "salvo in flight (16 vehicles, 100 shells, 20 torpedoes, 4 rockets)";
        scale = parts[1];
    } else {
        return benchmark;
    }
    return scale == "100" ? what : what + " (world at " + scale + " %)";
}

void printSimulation(const std::vector<Row>& rows) {
    std::printf("| Simulation frame (1/40 s, headless) | Frame | Bullet's step inside it | Frame / step | "
                "across blocks |\n|---|---|---|---|---|\n");
    // A fleet frame is some 12 µs: to the hundredth of a microsecond and the ratio to three places,
    // a timed set tells changes of a few tenths of a per cent apart.
    for (const Row& r : rows)
        std::printf("| %s | %.5f ms | %.5f ms | %.3f× | %.2f–%.2f× |\n", r.what.c_str(), r.frameMs,
                    r.bulletMs, r.bulletMs > 0 ? r.frameMs / r.bulletMs : 0.0, r.ratioLow, r.ratioHigh);
    std::fflush(stdout);
}

void printRender(const std::string& program, const std::string& dir) {
    if (!std::getenv("DISPLAY")) {
        std::printf("\n(no DISPLAY: render rows skipped; run under xvfb-run -a -s \"-screen 0 1280x720x24\")\n");
        return;
    }
    const std::vector<RenderRow> two = renderFrames(program, "2", dir);
    const std::vector<RenderRow> all = renderFrames(program, nullptr, dir);
    std::printf(
        "\n| Render frame at 1280 × 720 (bench/render) | LP_NUM_THREADS=2 | default threads | draw calls | "
        "triangles |\n|---|---|---|---|---|\n");
    const std::vector<RenderRow>& names = two.empty() ? all : two;
    for (const RenderRow& row : names) {
        auto cell = [&](const std::vector<RenderRow>& v) {
            const auto it =
                std::find_if(v.begin(), v.end(), [&](const RenderRow& r) { return r.name == row.name; });
            char b[32];
            if (it != v.end() && it->ms >= 0)
                std::snprintf(b, sizeof b, "%.1f ms", it->ms);
            else
                std::snprintf(b, sizeof b, "—");
            return std::string(b);
        };
        std::printf("| %s | %s | %s | %.0f | %.1fk |\n", sceneName(row.name).c_str(), cell(two).c_str(),
                    cell(all).c_str(), row.drawCalls, row.triangles / 1000.0);
    }
    std::fflush(stdout);
}

} // namespace
} // namespace iw

int main(int argc, char** argv) {
    bool simulationOnly = false;
    int profileFrames = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--simulation")) simulationOnly = true;
        if (!std::strcmp(argv[i], "--fleet") && i + 1 < argc) profileFrames = std::atoi(argv[++i]);
    }
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("iw-frame-table-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    iw::Debug::setQuiet(true);
    iw::Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
    std::vector<std::pair<int, int>> ignored;
    iw::content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignored);
    for (auto [a, b] : ignored)
        iw::Physics::ignoreLayerCollision(a, b, true);
    iw::GameWiring::registerAllTypes();
    iw::ComponentRegistry::add<iw::Helm, iw::AbstractBehaviourScript>("Helm");
    std::vector<iw::Row> rows;
    std::vector<iw::Run> fleetRuns, battleRuns;
    for (int r = 0; r < (profileFrames > 0 ? 1 : iw::kRuns); ++r)
        fleetRuns.push_back(iw::fleet(profileFrames));
    rows.push_back(iw::combine(fleetRuns));
    if (profileFrames > 0) {
        iw::printSimulation(rows);
        return 0;
    }
    for (int r = 0; r < iw::kRuns; ++r) // a fresh profile for each run
        battleRuns.push_back(iw::battle(dir + "/battle-" + std::to_string(r)));
    rows.push_back(iw::combine(battleRuns));
    iw::printSimulation(rows);
    if (!simulationOnly) {
        const std::string render =
            (std::filesystem::path(argv[0]).parent_path() / "../render/iw_bench_render").lexically_normal().string();
        iw::printRender(render, dir);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
