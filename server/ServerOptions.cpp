/*
 * Turns the command line into settings for the network host and the room server, starting from
 * whatever values the caller's structs already hold. Options are read left to right, so a repeated
 * one overwrites the earlier value. The first bad option stops the parse with a message in
 * `error`, and settings stored before it stay changed.
 */
#include "ServerOptions.h"

#include <charconv>
#include <cstring>

namespace iw::server {

const char* serverUsage() {
    return "usage: ironwake-server [--listen HOST:PORT] [--max-rooms N] [--log FILE] [--stats FILE]\n"
           "                       [--max-peers-per-address N] [--timeout SECONDS] [--tick-rate HZ]\n"
           "                       [--game-version TEXT]\n";
}

namespace {
// The whole text must be a number: "12x" stops before the end and fails, and so does an empty
// string.
template <class T> bool number(const char* text, T& out) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end;
}
} // namespace

bool parseHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
    // The last colon splits, so "::1:7000" gives host "::1" and port 7000. An empty host is
    // refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    // Parsed wider than the port, so 70000 is refused here instead of wrapping to 4464. The
    // outputs are written only on success.
    unsigned p = 0;
    if (!number(text.c_str() + colon + 1, p) || p > 65535) return false;
    host = text.substr(0, colon);
    port = static_cast<std::uint16_t>(p);
    return true;
}

bool parseServerOptions(int argc, const char* const* argv, HostOptions& host, ServerConfig& config,
                        std::string& logFile, bool& help, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            help = true;
            continue;
        }
        // Every option from here on takes a value, so an unknown one in last place is reported as
        // lacking it.
        if (i + 1 >= argc) return error = a + " needs a value", false;
        const char* v = argv[++i];
        if (a == "--listen") {
            if (!parseHostPort(v, host.host, host.port)) return error = "--listen takes HOST:PORT", false;
        } else if (a == "--max-rooms") {
            if (!number(v, config.maxRooms) || config.maxRooms < 1) return error = "--max-rooms takes a number ≥ 1", false;
        } else if (a == "--max-peers-per-address") {
            if (!number(v, config.maxPeersPerAddress) || config.maxPeersPerAddress < 1)
                return error = "--max-peers-per-address takes a number ≥ 1", false;
        } else if (a == "--timeout") {
            if (!number(v, host.timeoutSeconds) || host.timeoutSeconds < 0.2 || host.timeoutSeconds > 120)
                return error = "--timeout takes 0.2 to 120 seconds", false;
        } else if (a == "--tick-rate") {
            double hz = 0;
            if (!number(v, hz) || hz < 1 || hz > 100) return error = "--tick-rate takes 1 to 100", false;
            // The rate is stored as a period: 20 Hz becomes 0.05 s.
            config.tickSeconds = 1.0 / hz;
        } else if (a == "--game-version") {
            config.gameVersion = v;
            // The length is counted in bytes, so a non-ASCII character uses up more than one.
            if (config.gameVersion.empty() || config.gameVersion.size() > wire::Limits::maxKeyBytes)
                return error = "--game-version takes 1 to 32 characters", false;
        } else if (a == "--log") {
            logFile = v;
        } else if (a == "--stats") {
            host.statsFile = v;
        } else {
            return error = "unknown option " + a, false;
        }
    }
    return true;
}

} // namespace iw::server
