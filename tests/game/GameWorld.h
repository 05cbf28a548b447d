#pragma once
// A test world for the game flow: the game test world with the game's component types, analytics
// recorded by the local backend in the world's data folder, and a free game by default.
// `useContent` points the resources at a folder of the test's own templates and scenes.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "backends/headless/LocalAnalytics.h"
#include "game/register_game_types.h"
#include "platform/resources.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "support/GameTestWorld.h"

namespace iw::test {

class GameWorld : public GameTestWorld {
public:
    explicit GameWorld(GameManager::GameType type = GameManager::GameType::FREE)
        : GameTestWorld({.gameType = type}) {
        registerGameTypes();
        recordEventsWith(std::make_unique<LocalAnalytics>(dataDir().str()));
    }
    ~GameWorld() override {
        world.clear(); // while the test's content folder is still there
        Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
    }

    /// Runs frames until `done` holds. Scenes are read on a background thread, so this waits in
    /// wall time as well (up to a generous limit); false when it never held.
    bool runUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool runUntilActive(const std::string& scene) {
        return runUntil([&] { return SceneManager::activeSceneName() == scene; });
    }

    /// Writes a content file (relative to the test's own content folder) and makes that folder the
    /// resources' root.
    void useContent(const std::string& relativePath, const std::string& text) {
        std::filesystem::path file = _content.path() / relativePath;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        Resources::setContentRoot(_content.str());
    }

    /// An empty object with a name, at a pose.
    GameObject* marker(const std::string& name, const Vector3& position,
                       const Quaternion& rotation = {1, 0, 0, 0}) {
        GameObject* go = GameObject::create(name);
        go->transform()->setPositionAndRotation(position, rotation);
        return go;
    }

private:
    TempDir _content;
};

} // namespace iw::test
