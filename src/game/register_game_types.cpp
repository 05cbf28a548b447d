#include "game/register_game_types.h"

#include "game/GameScript.h"
#include "game/IntroLoader.h"
#include "game/IslandShape.h"
#include "game/LoadingMenuScript.h"
#include "game/ResourceLoaderScript.h"
#include "game/SceneLoaderScript.h"
#include "platform/engine.h"

namespace iw {

namespace {
/// The scene start prepares the game state before every other game component wakes or starts.
constexpr int kGameScriptOrder = -50;
} // namespace

void registerGameTypes() {
    ComponentRegistry::add<GameScript>("GameScript")
        .order(kGameScriptOrder)
        .method("savePosition", &GameScript::savePosition)
        .method("loadVehicle", &GameScript::loadVehicle);
    ComponentRegistry::add<SceneLoaderScript>("SceneLoaderScript");
    // The intro animation calls these by name from its clip events.
    ComponentRegistry::add<IntroLoader>("IntroLoader")
        .method("LoadSceneAfterAnimation", &IntroLoader::LoadSceneAfterAnimation)
        .method("EnableScene", &IntroLoader::EnableScene);
    ComponentRegistry::add<ResourceLoaderScript>("ResourceLoaderScript")
        .method("loadResource", &ResourceLoaderScript::loadResource);
    ComponentRegistry::add<LoadingMenuScript>("LoadingMenuScript");
    ComponentRegistry::add<IslandShape>("IslandShape");
}

} // namespace iw
