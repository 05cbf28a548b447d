#include "app/GameWiring.h"

#include <atomic>
#include <thread>

#ifndef __EMSCRIPTEN__
// The page has neither threads nor UDP: no networking service there (yet).
#define IRONWAKE_HAS_NETWORK 1
#include "ServerHost.h"
#include "ServerOptions.h"
#include "backends/enet/EnetNetworkService.h"
#endif
#include "backends/headless/LocalAnalytics.h"
#include "backends/headless/SystemDevice.h"
#include "battle/BornScript.h"
#include "battle/register_battle_types.h"
#include "behaviours/register_behaviours_types.h"
#include "controls/HeadlessInput.h"
#include "controls/register_camera_types.h"
#include "controls/register_controls_types.h"
#include "data/PlayerModel.h"
#include "game/GameLauncher.h"
#include "game/GameManager.h"
#include "game/register_game_types.h"
#include "hud/GameMenuController.h"
#include "hud/WinMenuScript.h"
#include "hud/register_hud_types.h"
#include "menus/HomeMenuScript.h"
#include "menus/register_menus_types.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "services/MuteUnmuteWidget.h"
#include "services/register_services_types.h"
#include "vehicles/VehicleStats.h"
#include "vehicles/register_vehicles_types.h"
#include "weapons/register_weapons_types.h"

namespace iw {

namespace {

#ifdef IRONWAKE_HAS_NETWORK
/// The room server that --server did not name: in this process, on a loopback port of its own.
class LocalServer {
public:
    bool start(std::string& error) {
        server::HostOptions host;
        host.port = 0;
        host.maxPeers = 64;
        _host = std::make_unique<server::ServerHost>(host, server::ServerConfig{});
        if (!_host->listen(error)) return false;
        _thread = std::thread([this] { _host->run(_stop); });
        return true;
    }
    ~LocalServer() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }
    int port() const { return _host ? _host->port() : 0; }

private:
    std::unique_ptr<server::ServerHost> _host;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// Turns a failed connection of an online game into the run's failure, with its cause.
class ConnectionWatch : public NetworkListener {
public:
    void onConnectedToMaster() override { connected = true; }
    void onDisconnected(NetDisconnectCause cause) override {
        lastCause = cause;
        if (connected || !failure.empty()) return;
        const NetworkSettings& s = NetworkService::installed()->settings();
        failure = "the room server at " + s.host + ":" + std::to_string(s.port) + " cannot be reached (" +
                  netDisconnectCauseName(cause) + ")";
        Debug::log("online: " + failure);
    }
    bool connected = false;
    NetDisconnectCause lastCause = NetDisconnectCause::None;
    std::string failure;
};
#else
class LocalServer {};
struct ConnectionWatch : NetworkListener {
    NetDisconnectCause lastCause = NetDisconnectCause::None;
    std::string failure;
};
#endif

} // namespace

struct GameWiring::Impl {
    std::unique_ptr<AnalyticsService> analytics;
    SystemDevice device;
    std::unique_ptr<NetworkService> network;
    std::unique_ptr<LocalServer> localServer;
    ConnectionWatch watch;
    HeadlessInput input;
    int coinsAtStart = 0;
    bool launchedGame = false;
};

GameWiring::GameWiring() : _impl(std::make_unique<Impl>()) {}

GameWiring::~GameWiring() {
    if (AnalyticsService::installed() == _impl->analytics.get()) AnalyticsService::install(nullptr);
    if (Device::installed() == &_impl->device) Device::install(nullptr);
    if (NetworkService::installed() == _impl->network.get()) NetworkService::install(nullptr);
    if (_impl->network) _impl->network->removeListener(&_impl->watch);
}

void GameWiring::registerAllTypes() {
    registerRenderTypes();
    registerPhysicsTypes();
    registerVehiclesTypes();
    registerWeaponsTypes();
    registerBehavioursTypes();
    registerBattleTypes();
    registerGameTypes();
    registerControlsTypes();
    registerCameraTypes();
    registerHudTypes();
    registerMenusTypes();
    registerServicesTypes();
}

void GameWiring::installServices(const AppOptions& options) {
    _impl->analytics = makeLocalAnalytics(options.dataDir);
    AnalyticsService::install(_impl->analytics.get());
    Device::install(&_impl->device);
    // The home screen asks before it looks for a room.
    HomeMenuScript::internetReachable = [] { return Device::hasInternet(); };

#ifdef IRONWAKE_HAS_NETWORK
    NetworkSettings settings;
    std::string host, error;
    std::uint16_t port = 0;
    if (server::parseHostPort(options.server, host, port)) {
        settings.host = host;
        settings.port = port;
    } else if (options.game == "arena") {
        // Only an online game needs the local server; other runs start none.
        _impl->localServer = std::make_unique<LocalServer>();
        if (_impl->localServer->start(error)) settings.port = _impl->localServer->port();
        else Debug::log("online: no local room server (" + error + ")");
    }
    _impl->network = makeEnetNetworkService();
    _impl->network->setSettings(settings);
    _impl->network->addListener(&_impl->watch);
    NetworkService::install(_impl->network.get());
#endif
}

void GameWiring::serviceNetwork() {
    if (_impl->network) _impl->network->service();
}

const std::string& GameWiring::failure() const { return _impl->watch.failure; }

bool GameWiring::prepareInput(const AppOptions& options, std::string& error) {
    if (!options.script.empty() && !_impl->input.loadScript(options.script, error)) return false;
    if (options.autopilot) _impl->input.enableAutopilot(true, options.seed.value_or(1));
    return true;
}

bool GameWiring::startRun(const AppOptions& options, std::string& error) {
    GameLauncher::Options g{options.game, options.enemies, options.friends, options.difficulty, options.world,
                            options.vehicle};
    // Every game of the run, whether started here or from the front end, has the same limit.
    GameManager::instance().timeLimit = options.timeLimit ? static_cast<float>(*options.timeLimit) : 0.0f;
    _impl->coinsAtStart = PlayerModel::instance().coins();
    // A stored mute holds from the first frame, whichever scene the run starts in.
    MuteUnmuteWidget::setMute(MuteUnmuteWidget::mute());
    if (!GameLauncher::launch(g, error)) return false;
    _impl->launchedGame = !options.game.empty();
    // An online game meets its room server now, so that one that cannot be reached says so at once.
    if (options.game == "arena" && _impl->network) _impl->network->connect();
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
#ifdef IRONWAKE_HAS_NETWORK
    if (_impl->network && options.game == "arena") {
        JsonWriter net;
        const NetworkSettings& s = _impl->network->settings();
        net.field("server", s.host + ":" + std::to_string(s.port));
        net.field("connected", _impl->network->isConnectedAndReady());
        net.field("disconnectCause", std::string(netDisconnectCauseName(_impl->watch.lastCause)));
        r.object("network", net);
    }
#endif
    // The battle's award as set up, and what the victory page paid into the profile.
    JsonWriter award;
    award.field("coins", gm.battleCoinAward);
    award.field("rank", gm.battleRankAward);
    award.field("paid", WinMenuScript::lastPaid().paid);
    award.field("paidCoins", WinMenuScript::lastPaid().coins);
    award.field("paidRank", WinMenuScript::lastPaid().rank);
    r.object("award", award);
    r.field("profileRank", PlayerModel::instance().rank());
    GameMenuController* menu = GameMenuController::instance();
    r.field("page", menu ? menu->currentPage() : std::string());
    // What the player reads on the screen at the end of the run, as the interface itself counts it.
    std::string shown = "[";
    for (const std::string& text : UI::shownTexts())
        shown += (shown.size() > 1 ? ", " : "") + TextFormat::jsonQuote(text);
    r.raw("shownTexts", shown + "]");
    addComputerVehicles(r);
    (void)options;
}

void GameWiring::addComputerVehicles(JsonWriter& r) {
    // What the spawn points created and what became of it, by side, and the kills of each side
    // (the player's vehicle counts among the friends).
    const BornScript::Tally& t = BornScript::tally();
    JsonWriter sides;
    for (auto type : {BornScript::VehicleType::ENEMY, BornScript::VehicleType::FRIEND,
                      BornScript::VehicleType::NEUTRAL}) {
        const auto i = static_cast<std::size_t>(type);
        JsonWriter side;
        side.field("created", t.created[i]);
        side.field("removed", t.removed[i]);
        side.field("destroyed", t.destroyed[i]);
        sides.object(BornScript::sideName(type), side);
    }
    sides.field("mostAlive", t.mostAlive);
    r.object("computerVehicles", sides);
    // The player's vehicle may be gone by now; its recorder kept its last health.
    const VehicleStats::Summary* player = VehicleStats::last();
    const bool playerDestroyed = player && player->healthMin <= 0.0f;
    JsonWriter kills;
    kills.field("friends", t.destroyed[static_cast<std::size_t>(BornScript::VehicleType::ENEMY)]);
    kills.field("enemies", t.destroyed[static_cast<std::size_t>(BornScript::VehicleType::FRIEND)] +
                               (playerDestroyed ? 1 : 0));
    r.object("killsBySide", kills);
}

bool GameWiring::runFinished() const {
    if (!_impl->launchedGame || !GameManager::instance().isGameFinished) return false;
    // The game ends with its page: a run stops once the page has opened (and the victory page has
    // paid the award), or at once in a scene without pages.
    GameMenuController* menu = GameMenuController::instance();
    if (!menu) return true;
    const std::string page = menu->currentPage();
    return page == "winMenu" || page == "deathMenu" || page == "gameFinishedMenu";
}

} // namespace iw
