#include "app/GameWiring.h"

#include "backends/headless/LocalAnalytics.h"
#include "battle/register_battle_types.h"
#include "behaviours/register_behaviours_types.h"
#include "controls/HeadlessInput.h"
#include "controls/register_camera_types.h"
#include "controls/register_controls_types.h"
#include "data/PlayerModel.h"
#include "game/GameLauncher.h"
#include "game/GameManager.h"
#include "game/register_game_types.h"
#include "menus/register_menus_types.h"
#include "hud/register_hud_types.h"
#include "platform/analytics.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "vehicles/VehicleStats.h"
#include "vehicles/register_vehicles_types.h"

namespace iw {

struct GameWiring::Impl {
    std::unique_ptr<AnalyticsService> analytics;
    HeadlessInput input;
    int coinsAtStart = 0;
    bool launchedGame = false;
};

GameWiring::GameWiring() : _impl(std::make_unique<Impl>()) {}

GameWiring::~GameWiring() {
    if (AnalyticsService::installed() == _impl->analytics.get()) AnalyticsService::install(nullptr);
}

void GameWiring::registerAllTypes() {
    registerRenderTypes();
    registerPhysicsTypes();
    registerVehiclesTypes();
    registerBehavioursTypes();
    registerBattleTypes();
    registerGameTypes();
    registerControlsTypes();
    registerCameraTypes();
    registerHudTypes();
    registerMenusTypes();
}

void GameWiring::installServices(const AppOptions& options) {
    _impl->analytics = makeLocalAnalytics(options.dataDir);
    AnalyticsService::install(_impl->analytics.get());
}

bool GameWiring::prepareInput(const AppOptions& options, std::string& error) {
    if (!options.script.empty() && !_impl->input.loadScript(options.script, error)) return false;
    if (options.autopilot) _impl->input.enableAutopilot(true, options.seed.value_or(1));
    return true;
}

bool GameWiring::startRun(const AppOptions& options, std::string& error) {
    GameLauncher::Options g{options.game, options.enemies, options.friends, options.difficulty, options.world,
                            options.vehicle};
    _impl->coinsAtStart = PlayerModel::instance().coins();
    if (!GameLauncher::launch(g, error)) return false;
    _impl->launchedGame = !options.game.empty();
    // The scene is read in the background; headless frames are so quick that waiting here keeps
    // runs repeatable.
    if (options.headless) GameLauncher::waitUntilSceneRead();
    return true;
}

void GameWiring::feedInput() { _impl->input.feedFrame(); }
bool GameWiring::automatedInput() const { return _impl->input.active(); }

GameWiring::ScriptRequests GameWiring::takeScriptRequests() {
    TouchScript::Requests r = _impl->input.takeScriptRequests();
    return {std::move(r.typed), std::move(r.keys), std::move(r.screenshots)};
}

void GameWiring::applyWithoutWindow(const ScriptRequests& requests) {
    HeadlessInput::applyWithoutWindow({requests.typed, requests.keys, requests.screenshots});
}

void GameWiring::sample() {}

void GameWiring::addGameReport(const AppOptions& options, JsonWriter& r) {
    GameManager& gm = GameManager::instance();
    r.field("game", _impl->launchedGame ? GameLauncher::gameKind() : std::string("none"));
    r.field("outcome", _impl->launchedGame ? GameLauncher::outcome() : std::string("running"));
    r.field("kills", gm.destroyedEnemyCount);
    int coins = PlayerModel::instance().coins();
    r.field("coinsEarned", std::max(0, coins - _impl->coinsAtStart));
    r.field("profileCoins", coins);
    JsonWriter events;
    for (auto& [name, n] : Analytics::eventCounts()) events.field(name, n);
    r.object("events", events);
    if (const VehicleStats::Summary* s = VehicleStats::last()) r.raw("vehicle", s->toJson());
    (void)options;
}

bool GameWiring::runFinished() const { return _impl->launchedGame && GameManager::instance().isGameFinished; }

} // namespace iw
