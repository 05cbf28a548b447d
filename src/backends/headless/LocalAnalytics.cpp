/*
 * Turns each tracked event into a raised in-memory count and, while the output stream is good, one
 * hand-built JSON line at the end of the log file.
 */
#include "backends/headless/LocalAnalytics.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/log.h"
#include "platform/text.h"
#include "platform/time.h"

namespace iw {

namespace {

std::int64_t unixMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

LocalAnalytics::LocalAnalytics(const std::string& dataDir) {
    // Taking an error code keeps a folder failure from throwing; it surfaces as the failed open
    // below.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    _file = (std::filesystem::path(dataDir) / fileName).string();
    _out.open(_file, std::ios::app);
    if (!_out) Debug::log("analytics: cannot write " + _file + "; events are only counted");
}

void LocalAnalytics::trackEvent(const std::string& name) {
    ++_counts[name];
    // A failed write also leads here, since the stream keeps its error state: later events are
    // then counted but not written.
    if (!_out) return;
    _out << "{\"event\":" << TextFormat::jsonQuote(name)
         << ",\"gameTime\":" << TextFormat::floatToString(Time::time())
         << ",\"wallTime\":" << TextFormat::jsonQuote(DateTime::now().toString())
         << ",\"unixMs\":" << unixMillis() << "}\n";
    _out.flush();
}

std::unique_ptr<AnalyticsService> makeLocalAnalytics(const std::string& dataDir) {
    return std::make_unique<LocalAnalytics>(dataDir);
}

} // namespace iw
