#pragma once
// A small world for tests: its own preference store in a fresh temporary folder, a seeded random
// source, optionally real Bullet physics, and fixed 1/40 s frames.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"

namespace iw::test {

/// A temporary folder removed when the object goes.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        _path = std::filesystem::temp_directory_path() /
                ("ironwake-test-" + std::to_string(stamp) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& path() const { return _path; }
    std::string str() const { return _path.string(); }

private:
    std::filesystem::path _path;
};

/// Collects every developer-log line while it lives.
class LogCapture {
public:
    LogCapture() {
        _id = Debug::addListener([this](const std::string& l) { _lines.push_back(l); });
    }
    ~LogCapture() { Debug::removeListener(_id); }
    const std::vector<std::string>& lines() const { return _lines; }
    bool contains(const std::string& part) const {
        for (auto& l : _lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void clear() { _lines.clear(); }

private:
    int _id;
    std::vector<std::string> _lines;
};

class TestWorld {
public:
    static constexpr double kFrame = 1.0 / 40.0;

    explicit TestWorld(unsigned seed = 1) {
        Random::initState(seed);
        Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
        _store = openPrefsStore(_dir.str());
        PrefsStore::install(_store.get());
        world.makeCurrent();
    }
    ~TestWorld() {
        world.clear();
        PrefsStore::install(nullptr);
    }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    void seconds(double s) { world.run(s, kFrame); }
    /// A new store object on the same folder, as after a restart of the program.
    void reopenPrefs() {
        PrefsStore::install(nullptr);
        _store.reset();
        _store = openPrefsStore(_dir.str());
        PrefsStore::install(_store.get());
    }
    const TempDir& dataDir() const { return _dir; }

    World world;

private:
    TempDir _dir;
    std::unique_ptr<PrefsStore> _store;
};

} // namespace iw::test
