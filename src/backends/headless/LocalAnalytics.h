#pragma once
// An analytics service that keeps every event on this machine: one JSON line per event (name, game
// time, wall time) appended to "analytics.jsonl" in the data folder, and a count per event name.
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/analytics.h"

namespace iw {

class LocalAnalytics final : public AnalyticsService {
public:
    /// Appends to dataDir/analytics.jsonl (the folder is created when missing). When the file
    /// cannot be opened the events are still counted and the log says so once.
    explicit LocalAnalytics(const std::string& dataDir);

    /// Writes the line and flushes it, so an interrupted run keeps every event recorded so far.
    void trackEvent(const std::string& name) override;
    const std::map<std::string, int>& eventCounts() const override { return _counts; }

    const std::string& file() const { return _file; }

    static constexpr const char* fileName = "analytics.jsonl";

private:
    std::string _file;
    std::ofstream _out;
    std::map<std::string, int> _counts;
};

/// The local analytics service over a data folder.
std::unique_ptr<AnalyticsService> makeLocalAnalytics(const std::string& dataDir);

} // namespace iw
