#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/log.h"
#include "platform/time.h"

namespace iw {

namespace {

using Listener = std::function<void(const std::string&)>;

struct LogState {
    // Recursive, so that a listener may itself write a line (or add and remove listeners).
    std::recursive_mutex mutex;
    bool quiet = false;
    std::ofstream file;
    bool fileFailed = false;
    std::map<int, Listener> listeners;
    std::vector<Debug::Notice> notices;
    int nextListenerId = 1;
};

// Set once the first notice is posted: the frame loop asks every frame, and most runs have none.
std::atomic<bool> g_anyNotice{false};

// Created on first use and never destroyed: objects torn down at exit may still log.
LogState& state() {
    static LogState* const instance = new LogState;
    return *instance;
}

} // namespace

void Debug::log(const std::string& line) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const std::string text = line + '\n';
    // One write per line, so lines of other processes sharing stderr do not cut into ours.
    if (!s.quiet) std::fwrite(text.data(), 1, text.size(), stderr);
    if (s.file.is_open() && !s.file.write(text.data(), static_cast<std::streamsize>(text.size())).flush())
        s.fileFailed = true;
    // A copy, so that a listener may remove itself (or others) while it is being called.
    std::vector<Listener> listeners;
    listeners.reserve(s.listeners.size());
    for (const auto& [id, listener] : s.listeners)
        listeners.push_back(listener);
    for (const Listener& listener : listeners)
        listener(line);
}

int Debug::addListener(std::function<void(const std::string&)> listener) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextListenerId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void Debug::removeListener(int id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

bool Debug::setLogFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    s.file.clear();
    s.fileFailed = false;
    if (path.empty()) return true;
    s.file.open(path, std::ios::out | std::ios::app);
    return s.file.is_open();
}

void Debug::notifyPlayer(const std::string& text) {
    log("notice: " + text);
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    constexpr std::size_t kKeptNotices = 8;
    if (s.notices.size() >= kKeptNotices) s.notices.erase(s.notices.begin());
    s.notices.push_back({text, Time::realtimeSinceStartup()});
    g_anyNotice.store(true, std::memory_order_release);
}

bool Debug::hasPlayerNotices() { return g_anyNotice.load(std::memory_order_acquire); }

std::vector<Debug::Notice> Debug::playerNotices() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.notices;
}

bool Debug::logFileFailed() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.fileFailed;
}

void Debug::setQuiet(bool quiet) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

} // namespace iw
