#pragma once
// The command line of the ironwake program. It chooses running modes and automation only; tuning
// values live in content and in the game's settings.
#include <optional>
#include <string>

namespace iw {

struct AppOptions {
    bool headless = false;
    std::string dataDir;
    std::optional<unsigned> seed;
    std::string game; // "", "free", "battle", "arena"
    std::optional<int> enemies;
    std::optional<int> friends;
    std::string difficulty; // "", "easy", "medium", "hard"
    std::string world;
    std::optional<int> vehicle;
    bool autopilot = false;
    std::string script;
    std::optional<double> quitAfter;
    std::optional<long> frames;
    std::string report; // "" none, "-" stdout, else a file
    std::string screenshot;
    std::string server;
    std::string log;
    /// The game clock counts down from this many seconds; at 0 the time is up and the game ends.
    std::optional<double> timeLimit;
    /// Runs the game undrawn until its end page opens, then this many seconds drawn, then stops.
    std::optional<double> skipToEnd;
    bool dumpPrefs = false;
    bool help = false;
};

/// Parses argv. On a bad command line returns false and sets `error` to a one-line reason.
bool parseAppOptions(int argc, const char* const* argv, AppOptions& out, std::string& error);
/// The usage text printed for --help and on a bad command line.
const char* appUsage();

} // namespace iw
