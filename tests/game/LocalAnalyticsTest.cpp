/*
 * Tests the analytics backend that writes events to a local file and counts them in memory. Most
 * tests drive a recorder directly in the test world's data folder, then compare its counts with
 * the lines read back from the file. The last one goes through NativeController and the installed
 * service instead, which shows how game code reaches the recorder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "backends/headless/LocalAnalytics.h"
#include "platform/analytics.h"
#include "services/NativeController.h"
#include "support/TestWorld.h"

namespace iw {
namespace {

// A file that cannot be opened gives an empty vector, so a missing recording shows up as a wrong
// line count.
std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST(LocalAnalytics, RecordsEveryEventWithItsTimesAndCountsThem) {
    test::TestWorld w;
    LocalAnalytics analytics(w.dataDir().str());
    // Game time moves to 2 before the first event, which is the gameTime expected in its line.
    w.seconds(2);
    analytics.trackEvent("free_start");
    analytics.trackEvent("say \"hi\"");
    analytics.trackEvent("free_start");

    // Counts use the name as it was passed in; the quotes are escaped in the file alone.
    EXPECT_EQ(analytics.eventCounts(), (std::map<std::string, int>{{"free_start", 2}, {"say \"hi\"", 1}}));
    std::vector<std::string> recorded = lines(analytics.file());
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_NE(recorded[0].find(R"("event":"free_start")"), std::string::npos) << recorded[0];
    EXPECT_NE(recorded[0].find(R"("gameTime":2)"), std::string::npos) << recorded[0];
    EXPECT_NE(recorded[0].find(R"("wallTime":")"), std::string::npos) << recorded[0];
    EXPECT_NE(recorded[1].find(R"("event":"say \"hi\"")"), std::string::npos) << recorded[1];
}

TEST(LocalAnalytics, LaterRunsAppendToTheSameFile) {
    test::TestWorld w;
    { LocalAnalytics(w.dataDir().str()).trackEvent("first"); }
    // The first recorder is already gone at the end of its block, so this one opens a file that
    // holds a line.
    LocalAnalytics second(w.dataDir().str());
    second.trackEvent("second");
    EXPECT_EQ(lines(second.file()).size(), 2u);
    EXPECT_EQ(second.eventCounts().size(), 1u) << "counts are per run";
}

TEST(LocalAnalytics, UnwritableFolderStillCountsAndSaysSo) {
    test::TestWorld w;
    // A plain file stands where a folder is needed, so no folder can be created beneath it.
    const std::string blocker = w.dataDir().str() + "/not-a-folder";
    std::ofstream(blocker) << "x";
    // Capturing starts before the recorder exists, so a message logged by its constructor is
    // caught too.
    test::LogCapture log;
    LocalAnalytics analytics(blocker + "/data");
    analytics.trackEvent("kill");
    EXPECT_EQ(analytics.eventCounts().at("kill"), 1);
    EXPECT_TRUE(log.contains("analytics: cannot write"));
}

TEST(NativeControllerEvents, PageViewsAndEventsReachTheInstalledService) {
    test::TestWorld w;
    LocalAnalytics analytics(w.dataDir().str());
    AnalyticsService::install(&analytics);
    NativeController::trackPage("menu");
    NativeController::trackEvent("shoot", "ignored action", "ignored label");
    NativeController::trackEvent("shoot");
    // The service is a local variable installed by address, so it is taken out before it goes out
    // of scope. The event after this must be dropped without a crash and leave the counts alone.
    AnalyticsService::install(nullptr);
    NativeController::trackEvent("dropped without a service");

    EXPECT_EQ(analytics.eventCounts(), (std::map<std::string, int>{{"page view: menu", 1}, {"shoot", 2}}));
}

} // namespace
} // namespace iw
