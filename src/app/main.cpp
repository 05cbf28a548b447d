// ironwake: the game. Windowed by default; --headless runs the same frame loop without window or
// audio, in frames of 1/40 s of game time, for tests, bots and benchmarks.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/AppOptions.h"
#include "app/FrameTimes.h"
#include "app/GameWiring.h"
#include "app/JsonWriter.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/time.h"

namespace {

constexpr double kHeadlessFrame = 1.0 / 40.0;

std::string defaultDataDir() {
    // The per-user data folder (the same place the windowed backend's pref path names).
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/Ironwake/ironwake";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/Ironwake/ironwake";
    return "ironwake-data";
}

struct RunStats {
    long frames = 0;
    iw::FrameTimes simulation;
    iw::FrameTimes rendering;
};

void writeReport(const iw::AppOptions& o, const RunStats& stats) {
    iw::JsonWriter r;
    r.field("game", o.game.empty() ? std::string("none") : o.game);
    r.field("outcome", std::string("running"));
    r.field("gameSeconds", static_cast<double>(iw::Time::timeAsDouble()));
    r.field("frames", stats.frames);
    iw::addGameReport(r);
    iw::JsonWriter sim, ren;
    for (double p : {50.0, 90.0, 99.0}) {
        std::string k = "p" + std::to_string(static_cast<int>(p));
        sim.field(k, stats.simulation.percentile(p));
        ren.field(k, stats.rendering.percentile(p));
    }
    r.object("simulationMs", sim);
    if (!o.headless) r.object("renderMs", ren);
    std::string text = r.str() + "\n";
    if (o.report == "-") {
        std::cout << text << std::flush;
    } else {
        std::ofstream out(o.report);
        if (!out) iw::Debug::log("cannot write the report to " + o.report);
        out << text;
    }
}

} // namespace

int main(int argc, char** argv) {
    iw::AppOptions o;
    std::string error;
    if (!iw::parseAppOptions(argc, argv, o, error)) {
        std::cerr << "ironwake: " << error << "\n" << iw::appUsage();
        return 2;
    }
    if (o.help) {
        std::cout << iw::appUsage();
        return 0;
    }
    if (!o.log.empty() && !iw::Debug::setLogFile(o.log)) {
        std::cerr << "ironwake: cannot write the log file " << o.log << "\n";
        return 2;
    }
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    std::unique_ptr<iw::PrefsStore> store = iw::openPrefsStore(o.dataDir);
    iw::PrefsStore::install(store.get());

    if (o.dumpPrefs) {
        std::cout << iw::PlayerPrefs::dumpJson() << "\n";
        iw::PrefsStore::install(nullptr);
        return 0;
    }

    iw::Random::initState(o.seed.value_or(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count())));
    if (const char* env = std::getenv("IRONWAKE_CONTENT"); !env) {
        std::filesystem::path exeDir = std::filesystem::absolute(argv[0]).parent_path();
        for (auto candidate : {exeDir / "content", exeDir / ".." / "content", exeDir / ".." / ".." / "content"})
            if (std::filesystem::exists(candidate / "project.json")) {
                iw::Resources::setContentRoot(std::filesystem::canonical(candidate).string());
                break;
            }
    }
    std::vector<std::pair<int, int>> ignoredPairs;
    iw::content::loadProject(iw::Resources::contentRoot() + "/project.json", ignoredPairs);

    iw::World world;
    world.makeCurrent();
    iw::registerAllTypes();
    if (!iw::startRun(o)) return 2;

    RunStats stats;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        if (o.frames && stats.frames >= *o.frames) break;
        if (o.quitAfter && world.clock().unscaledTime + 1e-9 >= *o.quitAfter) break;
        if (!o.frames && !o.quitAfter && o.headless && iw::runFinished()) break;
        auto t0 = std::chrono::steady_clock::now();
        world.step(kHeadlessFrame);
        auto t1 = std::chrono::steady_clock::now();
        stats.simulation.add(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ++stats.frames;
        if (!o.headless && !o.frames && !o.quitAfter && std::chrono::steady_clock::now() - started > std::chrono::hours(24))
            break;
    }
    if (!o.report.empty()) writeReport(o, stats);
    iw::PlayerPrefs::save();
    world.clear();
    iw::PrefsStore::install(nullptr);
    return 0;
}
