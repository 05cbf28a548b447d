/*
 * Turns the command line into an AppOptions, checking each value's form as it goes.
 * parseAppOptions walks argv once from left to right; its value lambda fetches the argument after
 * an option, and parseNumber and oneOf judge it. The first bad argument ends the walk with error
 * set, while options read before it stay in o. A repeated option overrides the earlier one, and
 * --help only sets a flag, so a bad argument after it still fails.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/FloatChars.h"

namespace iw {

// Written by hand, so a new option in parseAppOptions must be added here as well.
const char* appUsage() {
    return "usage: ironwake [--headless] [--data-dir DIR] [--seed N]\n"
           "                [--game free|battle|arena] [--enemies N] [--friends N]\n"
           "                [--difficulty easy|medium|hard] [--world NAME] [--vehicle INDEX]\n"
           "                [--autopilot] [--script FILE] [--quit-after SECONDS] [--frames N]\n"
           "                [--report FILE|-] [--screenshot FILE] [--server HOST:PORT] [--log FILE]\n"
           "                [--time-limit SECONDS] [--skip-to-end SECONDS]\n"
           "       ironwake --data-dir DIR --dump-prefs\n";
}

namespace {
// The clock is a float of seconds: a day keeps its steps exact enough.
constexpr double kMaxTimeLimit = 24 * 3600;

// The whole text must be a number: "12x" fails because p stops before end, and an integer too
// large for T fails through ec. For an unsigned T a minus sign is refused too, so --seed -1 is an
// error.
template <class T> bool parseNumber(const char* text, T& out) {
    const char* end = text + std::strlen(text);
    if constexpr (std::is_floating_point_v<T>) {
        return floatchars::fromChars(text, end, out);
    } else {
        auto [p, ec] = std::from_chars(text, end, out);
        return ec == std::errc() && p == end;
    }
}

// The comparison is exact, so "Battle" does not match "battle".
bool oneOf(const std::string& v, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (v == a) return true;
    return false;
}
} // namespace

bool parseAppOptions(int argc, const char* const* argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            // Advancing the shared index keeps the loop from reading the value as an option: with
            // --seed at 3 and 7 at 4, the loop goes on at 5. A leading dash is not examined, which
            // lets --report take "-" and --vehicle a negative number.
            out = argv[++i];
            // An empty value would quietly mean "the default" (for --data-dir: the real profile).
            if (!*out) {
                error = a + " needs a value that is not empty";
                return false;
            }
            return true;
        };
        const char* v = nullptr;
        if (a == "--headless") o.headless = true;
        else if (a == "--autopilot") o.autopilot = true;
        else if (a == "--dump-prefs") o.dumpPrefs = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--data-dir") {
            if (!value(v)) return false;
            o.dataDir = v;
        } else if (a == "--seed") {
            unsigned s = 0;
            if (!value(v)) return false;
            // The comma operator sets error first and then returns false; the same form is used
            // for the other checks below.
            if (!parseNumber(v, s)) return error = "--seed takes a non-negative whole number", false;
            o.seed = s;
        } else if (a == "--game") {
            if (!value(v)) return false;
            if (!oneOf(v, {"free", "battle", "arena"})) return error = "--game takes free, battle or arena", false;
            o.game = v;
        } else if (a == "--enemies" || a == "--friends" || a == "--vehicle") {
            int n = 0;
            if (!value(v)) return false;
            // Only the form is checked here. Negative and very large counts pass, as long as they
            // fit an int.
            if (!parseNumber(v, n)) return error = a + " takes a whole number", false;
            (a == "--enemies" ? o.enemies : a == "--friends" ? o.friends : o.vehicle) = n;
        } else if (a == "--difficulty") {
            if (!value(v)) return false;
            if (!oneOf(v, {"easy", "medium", "hard"})) return error = "--difficulty takes easy, medium or hard", false;
            o.difficulty = v;
        } else if (a == "--world") {
            if (!value(v)) return false;
            o.world = v;
        } else if (a == "--script") {
            if (!value(v)) return false;
            o.script = v;
        } else if (a == "--quit-after" || a == "--skip-to-end") {
            double s = 0;
            if (!value(v)) return false;
            // NaN compares false with everything, so s < 0 alone would let it in; isfinite stops
            // it along with infinity. Zero is accepted.
            if (!parseNumber(v, s) || !std::isfinite(s) || s < 0)
                return error = a + " takes a finite, non-negative number of seconds", false;
            (a == "--quit-after" ? o.quitAfter : o.skipToEnd) = s;
        } else if (a == "--time-limit") {
            double s = 0;
            if (!value(v)) return false;
            // A limit of 0 would be no countdown at all (the clock counts up from 0).
            if (!parseNumber(v, s) || !std::isfinite(s) || s <= 0 || s > kMaxTimeLimit)
                return error = "--time-limit takes a number of seconds above 0 and at most a day", false;
            o.timeLimit = s;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, n) || n < 0) return error = "--frames takes a non-negative whole number", false;
            o.frames = n;
        } else if (a == "--report") {
            if (!value(v)) return false;
            o.report = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            o.screenshot = v;
        } else if (a == "--server") {
            if (!value(v)) return false;
            // Stored whole, before the check, so a refused address is still in o.server when this
            // returns false.
            o.server = v;
            const auto colon = o.server.rfind(':');
            int port = 0;
            // Splitting at the last colon lets the host contain colons: "::1:7350" gives host
            // "::1" and port 7350. An empty host such as ":7350" and an empty port such as "host:"
            // are both refused.
            if (colon == std::string::npos || colon == 0 || !parseNumber(o.server.c_str() + colon + 1, port) ||
                port < 1 || port > 65535)
                return error = "--server takes HOST:PORT", false;
        } else if (a == "--log") {
            if (!value(v)) return false;
            o.log = v;
        } else {
            // Arguments that are not options end up here too, as the program takes no positional
            // ones.
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

} // namespace iw
