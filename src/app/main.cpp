// ironwake: the game. Windowed by default; --headless runs the same frame loop without window or
// audio, in frames of 1/40 s of game time, for tests, bots and benchmarks.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/AppOptions.h"
#include "app/FrameTimes.h"
#include "app/GameWiring.h"
#include "backends/bullet/BulletPhysics.h"
#include "backends/gl/GlRenderer.h"
#include "backends/headless/RecordingAudioOutput.h"
#ifdef IRONWAKE_HAVE_MIXER
#include "backends/mixer/MixerAudioOutput.h"
#endif
#include "backends/sdl/SdlPlatform.h"
#ifdef __EMSCRIPTEN__
#include "backends/web/WebPage.h"
#endif
#include "app/JsonWriter.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "engine/render/AudioMix.h"
#include "platform/application.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/time.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr double kHeadlessFrame = 1.0 / 40.0;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr int kNoWindowExitCode = 3;
constexpr int kNoServerExitCode = 4;
// The run went to its end but what it was asked to write (the report, the log) is not all there.
constexpr int kOutputFailedExitCode = 1;

std::string defaultDataDir() {
    std::string sdl = iw::sdlPrefPath();
    if (!sdl.empty()) return sdl;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/Ironwake/ironwake";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/Ironwake/ironwake";
    return "ironwake-data";
}

#ifdef __GLIBC__
// Blocks of this size and up get a mapping of their own, given back to the system when freed.
constexpr int kLargeBlockBytes = 128 * 1024;
#endif

/// The software GL driver allocates vertex buffers for each draw, of sizes that change from frame to
/// frame. glibc raises its mmap threshold to the size of the first large block freed, after which such
/// blocks come from the heap, where they fragment it: the resident set grew by hundreds of megabytes
/// in a battle. A fixed threshold keeps them out of the heap.
void keepLargeBlocksOutOfTheHeap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct RunStats {
    long frames = 0;
    iw::FrameTimes simulation;
    iw::FrameTimes rendering;
    iw::FrameTimes audio; // the game thread's share of sound: the mix and the queued calls
    double drawCalls = 0;
    double triangles = 0;
};

/// False (with a line on stderr) when the report could not be written whole.
bool writeReport(const iw::AppOptions& o, const RunStats& stats, iw::GameWiring& wiring) {
    iw::JsonWriter r;
    r.field("game", std::string("none"));
    r.field("outcome", std::string("running"));
    r.field("gameSeconds", static_cast<double>(iw::Time::timeAsDouble()));
    r.field("frames", stats.frames);
    wiring.addGameReport(o, r);
    iw::JsonWriter sim, ren;
    for (double p : {50.0, 90.0, 95.0, 99.0}) {
        std::string k = "p" + std::to_string(static_cast<int>(p));
        sim.field(k, stats.simulation.percentile(p));
        ren.field(k, stats.rendering.percentile(p));
    }
    r.object("simulationMs", sim);
    iw::JsonWriter audio;
    for (double p : {50.0, 99.0})
        audio.field("p" + std::to_string(static_cast<int>(p)), stats.audio.percentile(p));
    r.object("audioMs", audio);
    iw::JsonWriter sounds;
    for (auto& [clip, n] : iw::AudioMix::startCounts()) sounds.field(clip, n);
    r.object("soundsStarted", sounds);
    if (!o.headless) {
        r.object("renderMs", ren);
        double n = std::max<long>(1, stats.frames);
        r.field("drawCallsPerFrame", stats.drawCalls / n);
        r.field("trianglesPerFrame", stats.triangles / n);
    }
    std::string text = r.str() + "\n";
    bool written = false;
    if (o.report == "-") {
        written = static_cast<bool>(std::cout << text << std::flush);
    } else {
        std::ofstream out(o.report);
        written = out && (out << text).flush() && (out.close(), !out.fail());
    }
    if (!written) std::cerr << "ironwake: cannot write the report to " << o.report << "\n";
    return written;
}

void findContent(const char* argv0) {
    if (std::getenv("IRONWAKE_CONTENT")) return;
    std::error_code ec;
    std::filesystem::path exeDir = std::filesystem::absolute(argv0, ec).parent_path();
    for (auto candidate : {exeDir / "content", exeDir / ".." / "content", exeDir / ".." / ".." / "content"})
        if (std::filesystem::exists(candidate / "project.json", ec)) {
            iw::Resources::setContentRoot(std::filesystem::canonical(candidate, ec).string());
            return;
        }
}

bool shouldStop(const iw::AppOptions& o, const RunStats& stats, const iw::World& world,
                const iw::GameWiring& wiring, std::optional<double> endedAt) {
    const double now = world.clock().unscaledTime + 1e-9;
    if (o.skipToEnd && endedAt && now >= *endedAt + *o.skipToEnd) return true;
    if (o.frames) return stats.frames >= *o.frames;
    if (o.quitAfter) return now >= *o.quitAfter;
    // A headless run without limits ends with the game (an autopilot battle, say).
    return o.headless && !o.skipToEnd && wiring.runFinished();
}

/// Everything one run of the game holds. It lives on the heap: in a page the browser runs the frames
/// after main() has given its stack back.
struct GameRun {
    iw::AppOptions o;
    std::unique_ptr<iw::PrefsStore> store;
    std::unique_ptr<iw::SdlPlatform> window;
    std::unique_ptr<iw::GlRenderer> renderer;
#ifdef IRONWAKE_HAVE_MIXER
    std::unique_ptr<iw::MixerAudioOutput> mixer;
#endif
    iw::RecordingAudioOutput recorder;
    std::unique_ptr<iw::World> world;
    std::unique_ptr<iw::GameWiring> wiring;
    RunStats stats;
    double renderMs = 0;
    std::vector<std::string> pendingScreenshots;
    Clock::time_point last;
    /// --skip-to-end: the run's time when the game's end page opened.
    std::optional<double> endedAt;

    /// False while --skip-to-end runs the game undrawn towards its end page.
    bool drawing() const { return !o.skipToEnd || endedAt.has_value(); }
    bool stop() const { return shouldStop(o, stats, *world, *wiring, endedAt); }

    /// Everything up to the first frame; an exit code when the run ends before it, else nothing.
    std::optional<int> setUp(int argc, char** argv);
    /// One frame of the run; false once the run is over.
    bool frame();
    /// The end of the run: the report, the profile saved, everything torn down; the exit code.
    int finish();
};

std::optional<int> GameRun::setUp(int argc, char** argv) {
    std::string error;
    if (!iw::parseAppOptions(argc, argv, o, error)) {
        std::cerr << "ironwake: " << error << "\n" << iw::appUsage();
        return 2;
    }
    if (o.help) {
        std::cout << iw::appUsage();
        return 0;
    }
    if (!o.log.empty()) {
        // Opening is not enough (/dev/full opens): the first line must get there too.
        bool opened = iw::Debug::setLogFile(o.log);
        if (opened) iw::Debug::log("ironwake: log started");
        if (!opened || iw::Debug::logFileFailed()) {
            iw::Debug::setLogFile("");
            std::cerr << "ironwake: cannot write the log file " << o.log << "\n";
            return 2;
        }
    }
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    store = iw::openPrefsStore(o.dataDir);
    iw::PrefsStore::install(store.get());

    if (o.dumpPrefs) {
        std::cout << iw::PlayerPrefs::dumpJson() << "\n";
        iw::PrefsStore::install(nullptr);
        return 0;
    }

    iw::Random::initState(o.seed.value_or(static_cast<unsigned>(Clock::now().time_since_epoch().count())));
    findContent(argv[0]);

    if (!o.headless) {
        window = std::make_unique<iw::SdlPlatform>();
        renderer = std::make_unique<iw::GlRenderer>();
        if (!window->open(kWindowWidth, kWindowHeight, error) || !renderer->init(error)) {
            std::cerr << "ironwake: " << error << "\n"
                      << "hint: --headless runs the game without a window\n";
            iw::PrefsStore::install(nullptr);
            return kNoWindowExitCode;
        }
    }

    // Sound: the real device in a window (silent with one log line when there is none), the
    // recorder headless.
    if (o.headless) {
        iw::AudioMix::setOutput(&recorder);
    } else {
#ifdef IRONWAKE_HAVE_MIXER
        mixer = std::make_unique<iw::MixerAudioOutput>();
        if (mixer->open()) iw::AudioMix::setOutput(mixer.get());
#else
        iw::Debug::log("audio: this build has no sound output; the game plays silent");
#endif
    }

    world = std::make_unique<iw::World>();
    world->makeCurrent();
    world->setPhysics(iw::makeBulletPhysics());
    std::vector<std::pair<int, int>> ignoredPairs;
    iw::content::loadProject(iw::Resources::contentRoot() + "/project.json", ignoredPairs);
    for (auto [a, b] : ignoredPairs) iw::Physics::ignoreLayerCollision(a, b, true);

    wiring = std::make_unique<iw::GameWiring>();
    iw::GameWiring::registerAllTypes();
    wiring->installServices(o);
    if (!wiring->prepareInput(o, error) || !wiring->startRun(o, error)) {
        std::cerr << "ironwake: " << error << "\n";
        world->clear();
        iw::PrefsStore::install(nullptr);
        return 2;
    }

    world->setInputPass([this] {
        if (window) window->pollEvents();
#ifdef __EMSCRIPTEN__
        iw::WebPage::fitCanvas();
#endif
        wiring->serviceNetwork();
        if (!wiring->automatedInput()) return;
        wiring->feedInput();
        iw::GameWiring::ScriptRequests requests = wiring->takeScriptRequests();
        // In a window the script types and presses keys through the window's own events, as a
        // keyboard would (they arrive with the next frame's events).
        if (window)
            window->inject(requests.typed, requests.keys);
        else
            iw::GameWiring::applyWithoutWindow(requests);
        for (std::string& file : requests.screenshots) pendingScreenshots.push_back(std::move(file));
    });
    if (renderer)
        world->setRenderPass([this] {
            if (!drawing()) return;
            auto t = Clock::now();
            renderer->render(*world);
            // A software renderer draws at the swap; wait for it so the report's figures are real.
            if (!o.report.empty()) renderer->finish();
            renderMs += msSince(t);
        });
    last = Clock::now();
    return std::nullopt;
}

bool GameRun::frame() {
    if (stop()) return false;
    if ((window && window->quitRequested()) || iw::Application::isQuitRequested()) return false;
    if (!wiring->failure().empty()) return false;
    double frameSeconds = kHeadlessFrame;
    if (window && drawing()) {
        // Real time in a window, paced to the game's target frame rate.
        int fps = iw::Time::targetFrameRate();
#ifdef __EMSCRIPTEN__
        // In a page the browser calls at its animation frames; those that come early are skipped.
        if (!iw::WebPage::frameDue(fps)) return true;
#else
        if (fps > 0) {
            auto period = std::chrono::duration<double>(1.0 / fps);
            auto due = last + std::chrono::duration_cast<Clock::duration>(period);
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
#endif
        auto now = Clock::now();
        // Automated runs (a script, the autopilot, a skip to the end) step as headless ones do.
        frameSeconds = (o.script.empty() && !o.autopilot && !o.skipToEnd)
                           ? std::chrono::duration<double>(now - last).count()
                           : kHeadlessFrame;
        last = now;
    }
    renderMs = 0;
    auto t0 = Clock::now();
    const bool drawn = drawing();
    world->step(frameSeconds);
    if (o.skipToEnd && !endedAt && wiring->runFinished()) endedAt = world->clock().unscaledTime;
    if (renderer && drawn) {
        auto t = Clock::now();
        renderer->drawGui();
        renderMs += msSince(t);
    }
    auto ta = Clock::now();
    iw::AudioMix::update();
    stats.audio.add(msSince(ta));
    stats.simulation.add(msSince(t0) - renderMs);
    ++stats.frames;
    wiring->sample();
    if (renderer && drawn) {
        stats.rendering.add(renderMs);
        stats.drawCalls += iw::RenderStats::lastFrame().drawCalls;
        stats.triangles += iw::RenderStats::lastFrame().triangles;
        if (!o.screenshot.empty() && stop()) renderer->saveScreenshot(o.screenshot);
        for (const std::string& file : pendingScreenshots) renderer->saveScreenshot(file);
        pendingScreenshots.clear();
        window->swap();
    } else if (!pendingScreenshots.empty()) {
        for (const std::string& file : pendingScreenshots)
            iw::Debug::log("screenshot: " + file + " not taken; nothing is drawn before the end page");
        pendingScreenshots.clear();
    }
    return true;
}

int GameRun::finish() {
    if (!o.screenshot.empty() && !renderer) iw::Debug::log("--screenshot needs a window; none was taken");
    const bool reportWritten = o.report.empty() || writeReport(o, stats, *wiring);
    iw::PlayerPrefs::save();
    world->clear();
    iw::AudioMix::setOutput(nullptr);
    iw::PrefsStore::install(nullptr);
    if (!wiring->failure().empty()) {
        std::cerr << "ironwake: " << wiring->failure() << "\n";
        return kNoServerExitCode;
    }
    if (!o.log.empty() && iw::Debug::logFileFailed()) {
        std::cerr << "ironwake: the log file " << o.log << " is incomplete\n";
        return kOutputFailedExitCode;
    }
    return reportWritten ? 0 : kOutputFailedExitCode;
}

} // namespace

int main(int argc, char** argv) {
    keepLargeBlocksOutOfTheHeap();
    auto run = std::make_unique<GameRun>();
    if (std::optional<int> code = run->setUp(argc, argv)) return *code;
#ifdef __EMSCRIPTEN__
    // The browser runs the frames from here on; the run stays for as long as the page is open.
    GameRun* page = run.release();
    iw::WebPage::runFrames([page] { return page->frame(); }, [page] { return page->finish(); });
#endif
    while (run->frame()) {
    }
    return run->finish();
}
