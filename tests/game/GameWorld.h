#pragma once
// A test world for the game flow: the project's layers, the game's component types, analytics
// recorded by the local backend in the world's data folder, and a game state reset to a kind of
// game. `useContent` points the resources at a folder of the test's own templates and scenes.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/headless/LocalAnalytics.h"
#include "battle/BattleManager.h"
#include "data/PlayerModel.h"
#include "engine/Content.h"
#include "game/GameManager.h"
#include "game/register_game_types.h"
#include "platform/analytics.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "support/TestWorld.h"
#include "vehicles/register_vehicles_types.h"

namespace iw::test {

class GameWorld : public TestWorld {
public:
    explicit GameWorld(GameManager::GameType type = GameManager::GameType::FREE) {
        std::vector<std::pair<int, int>> ignored;
        content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignored);
        registerRenderTypes();
        registerVehiclesTypes();
        registerGameTypes();
        analytics = std::make_unique<LocalAnalytics>(dataDir().str());
        AnalyticsService::install(analytics.get());
        BattleManager::instance().reset();
        GameManager& game = GameManager::instance();
        game.gameType = type;
        game.isGameFinished = false;
        game.ending = {};
        game.currentVehicleScript = nullptr;
        game.currentCamera = nullptr;
        // The manager outlives the tests' stores: drop the difficulty cached from another store.
        game.setDifficulty(GameManager::defaultDifficulty);
        PlayerModel::instance().setSelectedVehicleId(0);
    }
    ~GameWorld() {
        world.clear();
        BattleManager::instance().reset();
        GameManager::instance().currentVehicleScript = nullptr;
        AnalyticsService::install(nullptr);
        Resources::setContentRoot(IRONWAKE_CONTENT_DIR);
    }

    int events(const std::string& name) const {
        auto it = analytics->eventCounts().find(name);
        return it == analytics->eventCounts().end() ? 0 : it->second;
    }
    int totalEvents() const {
        int n = 0;
        for (auto& [name, count] : analytics->eventCounts())
            n += count;
        return n;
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

    std::unique_ptr<LocalAnalytics> analytics;

private:
    TempDir _content;
};

} // namespace iw::test
