// Whole battles, headless: the balance table and the cost of a crowded battle frame.
//
//   iw_bench_battles [--runs N] [--jobs J]   the balance table: for each difficulty and for 1v1, 3v3
//                                            and 8v8 (friends included), N seeded battles of the
//                                            ironwake program with the player on --autopilot, then
//                                            the frame cost
//   iw_bench_battles --frame-cost-only       the frame cost only: one 8v8 battle in this process,
//                                            a full frame against the raw physics step of the same
//                                            bodies, and game seconds per wall second
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameWiring.h"
#include "backends/bullet/BulletPhysics.h"
#include "battle/BattleManager.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "game/GameLauncher.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 40.0;
constexpr float kPhysicsStep = 0.02f;
constexpr int kBattleSeconds = 600;

struct Result {
    bool ended = false;
    double seconds = 0;
    int friendKills = 0, enemyKills = 0, playerKills = 0;
    long shells = 0;
};

/// One battle of the ironwake program; its report and its log (one line per shell fired).
Result runBattle(const std::string& program, const std::string& dir, const char* difficulty, int size,
                 int seed) {
    std::filesystem::create_directories(dir);
    const std::string report = dir + "/report.json", log = dir + "/log.txt";
    std::ostringstream cmd;
    cmd << "'" << program << "' --headless --autopilot --data-dir '" << dir << "' --game battle --enemies "
        << size << " --friends " << size - 1 << " --difficulty " << difficulty << " --seed " << seed
        << " --quit-after " << kBattleSeconds << " --report '" << report << "' --log '" << log
        << "' >/dev/null 2>&1";
    Result r;
    if (std::system(cmd.str().c_str()) != 0) return r;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(std::ifstream(report));
    } catch (...) {
        return r;
    }
    r.ended = j.value("outcome", "running") != "running";
    r.seconds = j.value("gameSeconds", 0.0);
    r.playerKills = j.value("kills", 0);
    if (j.contains("killsBySide")) {
        r.friendKills = j["killsBySide"].value("friends", 0);
        r.enemyKills = j["killsBySide"].value("enemies", 0);
    }
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line == "short shoot" || line == "distance shoot") ++r.shells;
    return r;
}

void balanceTable(const std::string& program, int runs, int jobs) {
    const char* difficulties[] = {"easy", "medium", "hard"};
    const int sizes[] = {1, 3, 8};
    const std::string root =
        (std::filesystem::temp_directory_path() / ("iw-battles-" + std::to_string(getpid()))).string();
    std::printf("| Difficulty | Battle | Ended | Mean duration | Kills by friends | Kills by enemies | "
                "Player's kills | Shells per kill |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const char* difficulty : difficulties)
        for (int size : sizes) {
            std::vector<Result> results(static_cast<std::size_t>(runs));
            std::atomic<int> next{0};
            std::vector<std::thread> pool;
            for (int t = 0; t < jobs; ++t)
                pool.emplace_back([&] {
                    for (int i; (i = next++) < runs;)
                        results[static_cast<std::size_t>(i)] = runBattle(
                            program, root + "/" + difficulty + std::to_string(size) + "-" + std::to_string(i),
                            difficulty, size, i + 1);
                });
            for (auto& t : pool)
                t.join();
            int ended = 0;
            double duration = 0, friends = 0, enemies = 0, player = 0, shells = 0;
            for (const Result& r : results) {
                ended += r.ended;
                duration += r.ended ? r.seconds : 0;
                friends += r.friendKills;
                enemies += r.enemyKills;
                player += r.playerKills;
                shells += static_cast<double>(r.shells);
            }
            const double kills = friends + enemies;
            std::printf(
                "| %s | %dv%d | %d/%d | %s | %.1f | %.1f | %.1f | %s |\n", difficulty, size, size, ended,
                runs, ended ? (std::to_string(static_cast<int>(duration / ended + 0.5)) + " s").c_str() : "-",
                friends / runs, enemies / runs, player / runs,
                kills > 0 ? std::to_string(static_cast<int>(shells / kills + 0.5)).c_str() : "-");
            std::fflush(stdout);
        }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

/// One 8v8 battle in this process: after the sides have gathered, the mean wall time of a full
/// frame against the raw physics step of the same bodies, as many steps as a frame takes.
void frameCost() {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("iw-frame-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    iw::Debug::setQuiet(true);
    auto store = iw::openPrefsStore(dir);
    iw::PrefsStore::install(store.get());
    iw::Random::initState(7);
    iw::Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
    auto world = std::make_unique<iw::World>();
    world->makeCurrent();
    world->setPhysics(iw::makeBulletPhysics());
    std::vector<std::pair<int, int>> ignored;
    iw::content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignored);
    for (auto [a, b] : ignored)
        iw::Physics::ignoreLayerCollision(a, b, true);
    iw::GameWiring::registerAllTypes();
    std::string error;
    if (!iw::GameLauncher::launch({"battle", 8, 7, "medium", "", std::nullopt}, error)) {
        std::fprintf(stderr, "cannot start the battle: %s\n", error.c_str());
        return;
    }
    iw::GameLauncher::waitUntilSceneRead();
    world->run(40.0, kFrame); // every spawn point has filled its side by now
    const std::size_t alive =
        iw::BattleManager::instance().enemyList.size() + iw::BattleManager::instance().friendList.size();
    // Blocks of frames and of raw steps in turn, the quickest block of each kind counted, so that
    // the load of other programs on the machine weighs on both alike.
    constexpr int frames = 200, blocks = 6;
    const int steps = static_cast<int>(frames * kFrame / kPhysicsStep);
    double frameMs = 1e9, physicsMsPerFrame = 1e9;
    for (int b = 0; b < blocks; ++b) {
        auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i)
            world->step(kFrame);
        frameMs =
            std::min(frameMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames);
        auto t1 = Clock::now();
        for (int i = 0; i < steps; ++i)
            world->physics()->step(kPhysicsStep);
        physicsMsPerFrame = std::min(
            physicsMsPerFrame, std::chrono::duration<double, std::milli>(Clock::now() - t1).count() / frames);
    }
    std::printf("8v8 battle frame (%zu vehicles): %.3f ms; raw physics of the same bodies: %.3f ms per "
                "frame; ratio %.2fx; "
                "%.0f game seconds per wall second\n",
                alive, frameMs, physicsMsPerFrame, frameMs / physicsMsPerFrame, kFrame * 1000.0 / frameMs);
    world->clear();
    iw::PrefsStore::install(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5, jobs = 4;
    bool frameCostOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--frame-cost-only"))
            frameCostOnly = true;
    }
    const std::string program =
        (std::filesystem::path(argv[0]).parent_path() / "../../src/app/ironwake").lexically_normal().string();
    if (!frameCostOnly) balanceTable(program, runs, jobs);
    frameCost();
    return 0;
}
