// The ironwake program driven through its command line, headless, as bots and checks use it.
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

#include "support/TestWorld.h"

namespace {

// Starts the built program as a child process through a shell and checks what it leaves behind:
// exit code, captured text, JSON report and stored preferences. Each test makes a temporary data
// directory, builds an argument string and gives it to one of two wrappers, which differ in the
// output stream they keep and end in the same capture function. Reports are parsed without
// exceptions, so a test asserts the exit code and that it has an object before it reads fields.
// Some tests run the program again on the same directory to see what an earlier run stored there.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
};

/// Runs a shell command; what it writes to stdout is captured.
ProgramRun capture(const std::string& cmd) {
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    // The exit code is still -1 here, which is neither the 0 of a good run nor the 2 of a refused
    // command line.
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    // pclose waits for the shell and returns a wait status, not an exit code. The code can be
    // taken out of it only after a normal exit; any other end gives -1.
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

/// Runs the program with these arguments; stdout is captured, stderr dropped.
ProgramRun ironwake(const std::string& args) {
    // The string goes through a shell, so spaces separate arguments and quotes inside args take
    // effect. A value that contains spaces has to bring its own quotes.
    return capture(std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake " + args + " 2>/dev/null");
}

nlohmann::json parse(const std::string& text) {
    // Text that is not JSON gives a discarded value instead of an exception. is_object() is false
    // for it, so the callers' assertions catch it and can print the raw text.
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

TEST(CommandLine, AFreshProfileDumpsAsAnEmptyObjectAndBadOptionsExitWithTwo) {
    iw::test::TempDir dir;
    ProgramRun dump = ironwake("--data-dir " + dir.str() + " --dump-prefs");
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_EQ(dump.out, "{}\n");
    // The bad option stands last on the command line, so that "--frames" alone really has no value
    // after it.
    for (const char* bad : {"--bogus", "--frames", "--frames ten", "--game golf", "--difficulty brutal"})
        EXPECT_EQ(ironwake(std::string("--headless --data-dir ") + dir.str() + " " + bad).exitCode, 2) << bad;
    EXPECT_EQ(ironwake("--headless --data-dir " + dir.str() + " --game battle --world Atlantis").exitCode, 2);
}

TEST(CommandLine, AHeadlessRunReportsItsFramesAndTheFreeGameItPlayed) {
    iw::test::TempDir dir;
    ProgramRun plain = ironwake("--headless --frames 200 --report - --data-dir " + dir.str());
    ASSERT_EQ(plain.exitCode, 0);
    // The report is held in a non-const value, so a key that is absent reads as null and fails the
    // comparison instead of being undefined behaviour.
    nlohmann::json r = parse(plain.out);
    ASSERT_TRUE(r.is_object()) << plain.out;
    EXPECT_EQ(r["frames"], 200);
    // 200 frames make 5.0 s of game time, a step of 0.025 s per frame that does not depend on how
    // fast the machine runs them.
    EXPECT_NEAR(r["gameSeconds"].get<double>(), 5.0, 1e-6);
    EXPECT_TRUE(r["simulationMs"].contains("p50"));

    ProgramRun free = ironwake("--headless --game free --quit-after 5 --seed 3 --report - --data-dir " + dir.str());
    ASSERT_EQ(free.exitCode, 0);
    r = parse(free.out);
    ASSERT_TRUE(r.is_object()) << free.out;
    EXPECT_EQ(r["game"], "free");
    // The run is ended by --quit-after while the game is still undecided.
    EXPECT_EQ(r["outcome"], "running");
    EXPECT_EQ(r["events"]["page view: ocean"], 1);
    EXPECT_EQ(r["events"]["free_start"], 1);
    EXPECT_EQ(r["vehicle"]["name"], "Cruiser");
    EXPECT_EQ(r["vehicle"]["health"]["final"], 100.0);

    // A second process reads the same directory, so these values must have reached the disk. Each
    // entry is an object with its type and its value.
    nlohmann::json prefs = parse(ironwake("--data-dir " + dir.str() + " --dump-prefs").out);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["player_saved_position"]["type"], "string");
    EXPECT_EQ(prefs["Cruiser_Gun"]["value"], 100) << "the catalogue's first-setup gift";
}

/// Runs the program (stopped after 60 s, so that a run that would never end fails instead);
/// stderr is captured, stdout dropped.
ProgramRun ironwakeErrors(const std::string& args) {
    // The order of the redirections matters: stderr is first pointed at the pipe, then stdout is
    // moved to /dev/null. The other way round both would be dropped. A run that is stopped makes
    // timeout exit with 124, which is not the expected 2.
    return capture("timeout 60 " + std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake " + args +
                   " 2>&1 >/dev/null");
}

TEST(CommandLine, EachBadCommandLineGetsAClearShortMessageAndExitTwo) {
    iw::test::TempDir dir;
    const std::string badScript = dir.str() + "/bad.txt";
    {
        // The inner scope closes the file, and so flushes it, before the program reads it.
        std::ofstream out(badScript);
        // 900 << 10 is 921600 characters on a single line.
        out << "0.5 squeeze " << std::string(900 << 10, 'x') << "\n";
    }
    struct Case {
        std::string args;
        std::string message;
    };
    // Each message is a piece that must occur somewhere in stderr. /dev/zero never ends and holds
    // no newline, so reading it whole would not finish; /dev/full opens normally but refuses what
    // is written to it.
    const Case cases[] = {
        {"--quit-after nan", "--quit-after"},
        {"--data-dir ''", "--data-dir"},
        {"--game battle --world intro", "not a battle world"},
        {"--script /dev/zero", "/dev/zero"},
        {"--script " + dir.str(), dir.str()},
        {"--script " + badScript, "line 1"}, // a long bad line is quoted by its start only
        {"--log /dev/full", "/dev/full"},
    };
    for (const Case& c : cases) {
        // rfind with position 0 tests for a prefix. The case that tries an empty --data-dir must
        // not get a second, valid one.
        const std::string dataDir = c.args.rfind("--data-dir", 0) == 0 ? "" : " --data-dir " + dir.str();
        ProgramRun run = ironwakeErrors("--headless --frames 5" + dataDir + " " + c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << ": " << run.out.substr(0, 300);
        EXPECT_LT(run.out.size(), 1000u) << c.args << ": the message stays short";
    }
    // The cases shared this directory, so a world name stored by the refused "intro" battle would
    // show up here.
    nlohmann::json prefs = parse(ironwake("--data-dir " + dir.str() + " --dump-prefs").out);
    EXPECT_FALSE(prefs.contains("WorldName")) << "a refused world is not saved";
}

TEST(CommandLine, AReportThatCannotBeWrittenEndsTheRunWithAnError) {
    iw::test::TempDir dir;
    EXPECT_NE(ironwakeErrors("--headless --frames 5 --data-dir " + dir.str() + " --report /dev/full").exitCode, 0);
    EXPECT_NE(ironwakeErrors("--headless --frames 5 --data-dir " + dir.str() + " --report " + dir.str()).exitCode, 0);
    // The same command with a writable path succeeds, which shows that the two failures above come
    // from the destination and not from the other options.
    EXPECT_EQ(ironwakeErrors("--headless --frames 5 --data-dir " + dir.str() + " --report " + dir.str() + "/r.json")
                  .exitCode,
              0);
}

} // namespace

namespace {

TEST(CommandLine, ComputerShipsRoamAroundThePlayerAndFightTheBattle) {
    iw::test::TempDir dir;
    ProgramRun free =
        ironwake("--headless --game free --quit-after 300 --seed 2 --report - --data-dir " + dir.str());
    ASSERT_EQ(free.exitCode, 0);
    nlohmann::json r = parse(free.out);
    ASSERT_TRUE(r.is_object()) << free.out;
    const nlohmann::json& sea = r["computerVehicles"];
    // Both sides are added up, so the check does not depend on which side the seed sends.
    EXPECT_GT(sea["Enemy"]["created"].get<int>() + sea["Friend"]["created"].get<int>(), 0);
    EXPECT_GT(sea["Enemy"]["removed"].get<int>() + sea["Friend"]["removed"].get<int>(), 0)
        << "traffic left behind is removed";
    EXPECT_GE(sea["mostAlive"].get<int>(), 1);
    EXPECT_LE(sea["mostAlive"].get<int>(), 5) << "never more than the global cap alive";

    ProgramRun battle = ironwake("--headless --game battle --enemies 3 --friends 2 --seed 2 --quit-after 600 "
                                 "--report - --data-dir " +
                                 dir.str());
    ASSERT_EQ(battle.exitCode, 0);
    r = parse(battle.out);
    ASSERT_TRUE(r.is_object()) << battle.out;
    // The counts are exact: a battle creates the ships asked for and no replacements.
    EXPECT_EQ(r["computerVehicles"]["Enemy"]["created"], 3);
    EXPECT_EQ(r["computerVehicles"]["Friend"]["created"], 2);
    // The battle must be decided before the 600 s limit ends the run.
    EXPECT_NE(r["outcome"], "running");
    EXPECT_GT(r["killsBySide"]["friends"].get<int>() + r["killsBySide"]["enemies"].get<int>(), 0);
}

/// The report without the figures that measure the machine rather than the game.
nlohmann::json gameReport(const std::string& text) {
    nlohmann::json r = parse(text);
    // Anything but an object is handed back as it is, for the caller's assertion to report;
    // erasing by key would throw on it.
    if (!r.is_object()) return r;
    for (const char* machine : {"simulationMs", "renderMs", "audioMs", "drawCallsPerFrame", "trianglesPerFrame"})
        r.erase(machine);
    return r;
}

TEST(CommandLine, TheSameSeededHeadlessBattleRepeatsExactlyAlsoAcrossASceneRestart) {
    iw::test::TempDir dir;
    const std::string script = dir.str() + "/restart.txt";
    {
        // Pause, then restart the battle from the pause page, while the autopilot fights.
        std::ofstream out(script);
        out << "3 press PauseButton\n3.5 press RestartButton\n";
    }
    nlohmann::json first;
    for (int run = 0; run < 2; ++run) {
        // A run writes to its profile, so a shared directory would let the first run change the
        // start of the second.
        iw::test::TempDir data; // the same fresh profile for each run
        ProgramRun r = ironwake("--headless --game battle --enemies 2 --friends 1 --seed 11 --autopilot --script " +
                                script + " --frames 480 --report - --data-dir " + data.str());
        ASSERT_EQ(r.exitCode, 0) << "run " << run;
        nlohmann::json report = gameReport(r.out);
        ASSERT_TRUE(report.is_object()) << r.out;
        if (run == 0) {
            first = report;
            // One view comes from the first load and one from the restart. Without this check, two
            // runs that both ignored the script would also compare equal.
            EXPECT_EQ(report["events"]["page view: Ocean-Battle"], 2) << "the battle was restarted once: " << r.out;
        } else {
            EXPECT_EQ(report, first) << "the second run differs:\n" << report.dump() << "\n" << first.dump();
        }
    }
}

} // namespace
