#pragma once
// The analytics service: named custom events without parameters (all information is in the name).
// The program installs one service at start; with none installed events are dropped.
#include <map>
#include <string>

namespace iw {

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    /// Records one event. Main thread; returns at once (the service may write or send later).
    virtual void trackEvent(const std::string& name) = 0;
    /// How many times each event name has been recorded since the service was created.
    virtual const std::map<std::string, int>& eventCounts() const = 0;

    /// Installs the service events go to (null: none). The caller keeps ownership.
    static void install(AnalyticsService* service) { slot() = service; }
    static AnalyticsService* installed() { return slot(); }

private:
    static AnalyticsService*& slot() {
        static AnalyticsService* service = nullptr;
        return service;
    }
};

class Analytics {
public:
    /// Sends the event to the installed service; dropped when none is installed.
    static void trackEvent(const std::string& name) {
        if (AnalyticsService* s = AnalyticsService::installed()) s->trackEvent(name);
    }
    /// The installed service's counts (empty when none is installed).
    static const std::map<std::string, int>& eventCounts() {
        static const std::map<std::string, int> none;
        AnalyticsService* s = AnalyticsService::installed();
        return s ? s->eventCounts() : none;
    }
};

} // namespace iw
