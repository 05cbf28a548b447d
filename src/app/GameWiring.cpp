#include "app/GameWiring.h"

#include <iostream>

#include "platform/scenes.h"

namespace iw {

void registerAllTypes() {}

bool startRun(const AppOptions& options) {
    if (!options.game.empty()) {
        std::cerr << "ironwake: --game is not available in this build\n";
        return false;
    }
    if (SceneManager::sceneExists("intro")) SceneManager::loadScene("intro");
    return true;
}

void addGameReport(JsonWriter&) {}

bool runFinished() { return false; }

} // namespace iw
