/*
 * Reports the page view before requesting the load, so even a name that fails to load is reported;
 * restarts take the same path.
 */
#include "game/SceneLoaderScript.h"

#include "services/NativeController.h"

namespace iw {

std::shared_ptr<AsyncOperation> SceneLoaderScript::loadScene(const std::string& name) {
    NativeController::trackPage(name);
    return SceneManager::loadSceneAsync(name);
}

std::shared_ptr<AsyncOperation> SceneLoaderScript::restartScene() {
    return loadScene(SceneManager::activeSceneName());
}

} // namespace iw
