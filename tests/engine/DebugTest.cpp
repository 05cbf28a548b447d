/*
 * Exercises the static logging calls through their two outputs, listeners and a log file.
 * Listeners run inside the log call, so a test can read what they collected as soon as it returns.
 * The listeners, the quiet switch and the file belong to the whole process, so tests that set them
 * also put them back.
 */
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/log.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

TEST(DebugTest, ListenersSeeEachLineUntilRemoved) {
    std::vector<std::string> seen;
    const int id = Debug::addListener([&](const std::string& line) { seen.push_back(line); });
    Debug::log("first");
    Debug::removeListener(id);
    Debug::log("second");
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
}

TEST(DebugTest, ListenerMayLogAndRemoveItself) {
    std::vector<std::string> seen;
    // Declared before the listener, which captures it by reference: the number is known only once
    // addListener has returned.
    int id = 0;
    id = Debug::addListener([&](const std::string& line) {
        seen.push_back(line);
        // Removal comes before the nested log call. In the other order the listener would call
        // itself without end.
        Debug::removeListener(id);
        Debug::log("from listener");
    });
    Debug::log("outer");
    EXPECT_EQ(seen, std::vector<std::string>{"outer"});
}

TEST(DebugTest, LinesFromManyThreadsReachTheLogFileWhole) {
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 200;
    // The process id keeps test processes running side by side out of each other's file.
    const fs::path file = fs::temp_directory_path() / ("iw-debug-" + std::to_string(getpid()) + ".log");
    fs::remove(file);
    ASSERT_TRUE(Debug::setLogFile(file.string()));
    Debug::setQuiet(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesPerThread; ++i)
                Debug::log("thread " + std::to_string(t) + " line");
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    Debug::setQuiet(false);
    ASSERT_TRUE(Debug::setLogFile(""));
    Debug::log("not in the file");

    std::ifstream in(file);
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        // "thread " is 7 characters, the thread number one digit and " line" 5, which makes 13.
        // Two lines run together or torn apart would not fit.
        EXPECT_TRUE(line.size() == 13 && line.rfind("thread ", 0) == 0 && line.substr(8) == " line") << line;
    }
    EXPECT_EQ(count, kThreads * kLinesPerThread);
    fs::remove(file);
}

TEST(DebugTest, UnopenableLogFileIsRefused) { EXPECT_FALSE(Debug::setLogFile("/nonexistent-folder/iw.log")); }

} // namespace
} // namespace iw
