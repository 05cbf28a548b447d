#include "backends/headless/LocalAnalytics.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/log.h"
#include "platform/text.h"
#include "platform/time.h"

namespace iw {

namespace {

/// A JSON string literal: event names are game text, so quotes, backslashes and control
/// characters are escaped.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::int64_t unixMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

LocalAnalytics::LocalAnalytics(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    _file = (std::filesystem::path(dataDir) / fileName).string();
    _out.open(_file, std::ios::app);
    if (!_out) Debug::log("analytics: cannot write " + _file + "; events are only counted");
}

void LocalAnalytics::trackEvent(const std::string& name) {
    ++_counts[name];
    if (!_out) return;
    _out << "{\"event\":" << quoted(name) << ",\"gameTime\":" << TextFormat::floatToString(Time::time())
         << ",\"wallTime\":" << quoted(DateTime::now().toString()) << ",\"unixMs\":" << unixMillis() << "}\n";
    _out.flush();
}

std::unique_ptr<AnalyticsService> makeLocalAnalytics(const std::string& dataDir) {
    return std::make_unique<LocalAnalytics>(dataDir);
}

} // namespace iw
