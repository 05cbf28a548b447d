/*
 * Runs the game's network session as an ENet client: it connects to a server, enters a room there
 * and mirrors the room's players, properties and objects. Each call of service() takes in what
 * arrived, turns it into state changes and listener callbacks, sends the streams of own objects
 * when they are due, and flushes what was queued. Messages pass through receive() and dispatch(),
 * which check fields before using them. The connection climbs from Idle through Connecting and
 * Connected to Ready, and room requests are accepted only in Ready. Own objects wait in _pending
 * until the server gives them a view id, then live in _objects beside the mirrors of other
 * players' objects.
 */
#include "backends/enet/EnetNetworkService.h"

#include <algorithm>
#include <chrono>
#include <enet/enet.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "wire/Wire.h"

namespace iw {

// The cast carries the number over unchanged, so the two cause enums must keep equal values for
// equal causes. The disconnect event casts the other way and depends on the same rule.
const char* netDisconnectCauseName(NetDisconnectCause cause) {
    return wire::causeName(static_cast<wire::Cause>(cause));
}

namespace {

using wire::Msg;

// Seconds on the steady clock, which setting the system time does not move. The values have no
// meaning as a date and serve only for differences and deadlines.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The function-local static initialises ENet on the first call and shuts it down at program exit.
// The result is remembered, so after a failure each later call answers false without trying again.
bool enetReady() {
    struct Library {
        Library() { ok = enet_initialize() == 0; }
        ~Library() {
            if (ok) enet_deinitialize();
        }
        bool ok = false;
    };
    static Library library;
    return library.ok;
}

// Converts a game value for sending and returns false for one that must not go out: a non-finite
// number, a string over the byte limit or one that is not valid UTF-8. Numbers are widened, int to
// 64 bits and float to double, so nothing is lost on this side. The last branch is the vector.
bool toWire(const NetValue& v, wire::Value& out) {
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) out = std::monostate{};
            else if constexpr (std::is_same_v<T, bool>) out = x;
            else if constexpr (std::is_same_v<T, int>) out = static_cast<std::int64_t>(x);
            else if constexpr (std::is_same_v<T, float>) {
                if (!std::isfinite(x)) return false;
                out = static_cast<double>(x);
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (x.size() > wire::Limits::maxStringBytes || !wire::validUtf8(x)) return false;
                out = x;
            } else {
                if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z)) return false;
                out = wire::Vec3{x.x, x.y, x.z};
            }
            return true;
        },
        v);
}

// The reverse of toWire, and it cannot fail. Integers outside the int range are clamped, so
// 3000000000 becomes 2147483647 instead of wrapping to a negative number; doubles are narrowed to
// float.
NetValue fromWire(const wire::Value& v) {
    return std::visit(
        [](const auto& x) -> NetValue {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return std::monostate{};
            else if constexpr (std::is_same_v<T, bool>) return x;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return static_cast<int>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX));
            else if constexpr (std::is_same_v<T, double>) return static_cast<float>(x);
            else if constexpr (std::is_same_v<T, std::string>) return x;
            else return Vector3(x.x, x.y, x.z);
        },
        v);
}

// Properties are stricter than stream values: keys must be non-empty, short enough and valid
// UTF-8, and vectors are refused. When the result is false, out may already hold the entries
// converted before the bad one, so callers must discard it.
bool propsToWire(const NetProperties& in, wire::Props& out) {
    if (in.size() > wire::Limits::maxProperties) return false;
    for (auto& [k, v] : in) {
        wire::Value w;
        if (k.empty() || k.size() > wire::Limits::maxKeyBytes || !wire::validUtf8(k) ||
            std::holds_alternative<Vector3>(v) || !toWire(v, w))
            return false;
        out[k] = std::move(w);
    }
    return true;
}

NetProperties propsFromWire(const wire::Props& in) {
    NetProperties out;
    for (auto& [k, v] : in) out[k] = fromWire(v);
    return out;
}

// Merges a change into a property set, where an empty value means that the key is removed. For
// example {a: 1, b: 2} changed by {a: empty, c: 3} gives {b: 2, c: 3}. Removing a key that is not
// there does nothing.
void applyProps(NetProperties& into, const NetProperties& delta) {
    for (auto& [k, v] : delta) {
        if (std::holds_alternative<std::monostate>(v)) into.erase(k);
        else into[k] = v;
    }
}

// One networked object, either an own one or the mirror of another player's. It refers to its
// scene object but lives apart from it, so the scene object may be absent while this record is
// still in use.
class EnetNetObject final : public NetObject {
public:
    int viewId() const override { return id; }
    int ownerId() const override { return owner; }
    bool isMine() const override { return mine; }
    const std::string& templatePath() const override { return path; }
    GameObject* gameObject() const override { return object.get(); }
    void setStreamHandler(std::function<void(NetStream&)> h) override { handler = std::move(h); }

    /// The stream hook first, then every NetworkObserver component of the scene object.
    void stream(NetStream& s) {
        if (handler) handler(s);
        if (GameObject* go = object.get())
            for (NetworkObserver* o : go->getComponents<NetworkObserver>()) o->onNetworkStream(s);
    }

    // Stays 0 until the server confirms the object. rpc() takes 0 as not yet known to the others
    // and refuses the call.
    int id = 0;
    int owner = 0;
    bool mine = false;
    // Records that a scene object was once attached, so that an empty reference later on means it
    // was destroyed and not that there never was one.
    bool hadObject = false;
    // Pairs the server's answer with the waiting own object, which has no view id yet to be found
    // by. It stays 0 on mirrors.
    std::uint32_t requestId = 0;
    std::string path;
    Ref<GameObject> object;
    std::function<void(NetStream&)> handler;
};

class EnetNetworkService final : public NetworkService {
public:
    // Closes the connection without onDisconnected, but a room still open is left on the way and
    // its listeners hear of that. Listeners are held as plain pointers, so they must still be
    // alive here or have been removed before.
    ~EnetNetworkService() override { reset(NetDisconnectCause::ClientLeft, false); }

    void service() override;

    void setSettings(const NetworkSettings& s) override { _settings = s; }
    const NetworkSettings& settings() const override { return _settings; }
    void setGameVersion(const std::string& v) override { _gameVersion = v; }
    bool connect() override;
    void disconnect() override { reset(NetDisconnectCause::ClientLeft, true); }
    bool isConnected() const override { return _state == State::Connected || _state == State::Ready; }
    bool isConnectedAndReady() const override { return _state == State::Ready; }
    NetDisconnectCause lastDisconnectCause() const override { return _lastCause; }

    bool inLobby() const override { return false; }
    void leaveLobby() override {}
    bool joinRandomRoom() override;
    bool createRoom(const NetRoomOptions& options) override;
    bool inRoom() const override { return _inRoom; }
    bool leaveRoom(bool becomeInactive) override;
    bool closeRoom() override;
    const NetRoom* currentRoom() const override { return _inRoom ? &_room : nullptr; }
    std::vector<NetPlayer> players() const override;
    const NetPlayer& localPlayer() const override { return _local; }
    void setNickname(const std::string& name) override;
    bool setPlayerProperties(const NetProperties& changed) override;
    bool setRoomProperties(const NetProperties& changed) override;

    GameObject* instantiate(const std::string& path, const Vector3& position, const Quaternion& rotation) override;
    bool destroy(NetObject& object) override;
    NetObject* findObject(int viewId) const override;
    NetObject* objectOf(const GameObject* go) const override;

    bool registerRemoteCall(const std::string& method, RemoteCallHandler handler) override;
    bool rpc(NetObject& object, const std::string& method, const std::vector<NetValue>& args) override;

    void addListener(NetworkListener* l) override {
        if (std::find(_listeners.begin(), _listeners.end(), l) == _listeners.end()) _listeners.push_back(l);
    }
    void removeListener(NetworkListener* l) override { std::erase(_listeners, l); }

private:
    // Connecting waits for ENet's handshake. Connected means the transport is up and the greeting
    // has been sent; Ready begins with the server's Welcome. isConnected() covers the last two.
    enum class State { Idle, Connecting, Connected, Ready };

    // Walks a copy of the list, so that a callback may add or remove listeners without breaking
    // the loop. The second lookup skips a listener removed earlier in the same round, which may no
    // longer exist. One added during the round is first called in the next.
    template <class F> void notify(F f) {
        for (NetworkListener* l : std::vector<NetworkListener*>(_listeners))
            if (std::find(_listeners.begin(), _listeners.end(), l) != _listeners.end()) f(*l);
    }
    bool sendMessage(const wire::Writer& w, wire::Channel channel = wire::Channel::Reliable);
    void handle(const ENetEvent& ev);
    void receive(const void* data, std::size_t size);
    void dispatch(const wire::Message& m, wire::Reader& r);
    void reset(NetDisconnectCause cause, bool tellServer);
    void leftRoom();
    void removeObject(int viewId, bool destroyScene);
    void onInstantiated(wire::Reader& r);
    void onStates(wire::Reader& r);
    void onCalled(wire::Reader& r);
    void onPlayer(wire::Reader& r, bool entered);
    void sendStreams();
    void forgetVanishedObjects();
    NetPlayer* player(int id);
    GameObject* spawn(const std::string& path, const Vector3& position, const Quaternion& rotation);

    State _state = State::Idle;
    NetDisconnectCause _lastCause = NetDisconnectCause::None;
    std::string _gameVersion = wire::kDefaultGameVersion;
    NetworkSettings _settings;
    std::unique_ptr<ENetHost, void (*)(ENetHost*)> _host{nullptr, enet_host_destroy};
    ENetPeer* _peer = nullptr;
    double _connectDeadline = 0;
    double _nextStream = 0;

    bool _inRoom = false;
    // Set while a join or create request is unanswered, which keeps a second one from going out.
    // Joined, either of the two failure messages or a reset clears it.
    bool _roomRequestPending = false;
    NetRoom _room;
    // The local player is kept apart from _others and counts as present even outside a room. That
    // is why the room's player count is computed as 1 plus the size of _others.
    NetPlayer _local{0, "", {}, true};
    std::vector<NetPlayer> _others;
    std::map<int, std::unique_ptr<EnetNetObject>> _objects; // confirmed, by view id
    std::vector<std::unique_ptr<EnetNetObject>> _pending;   // own, awaiting their id
    // Starts at 1 because onInstantiated reads a request id of 0 as no answer to an own request.
    std::uint32_t _nextRequest = 1;
    std::map<std::string, RemoteCallHandler> _handlers;
    std::vector<NetworkListener*> _listeners;
};

// Starts an attempt and returns at once with the handshake still open; service() carries it on.
// False means only that a connection is already in use or under way.
bool EnetNetworkService::connect() {
    if (_state != State::Idle) return false;
    const NetworkSettings& settings = _settings;
    _lastCause = NetDisconnectCause::None;
    // Reports a failure that happens before anything is sent. The callback runs inside connect(),
    // before it returns, and the state is still Idle then, so a listener may see onDisconnected
    // before the caller sees the result.
    auto unreachable = [&](const std::string& why) {
        Debug::log("network: " + why);
        _lastCause = NetDisconnectCause::ServerUnreachable;
        notify([&](NetworkListener& l) { l.onDisconnected(_lastCause); });
        return true; // the attempt was made; its outcome is the callback
    };
    if (!enetReady()) return unreachable("ENet failed to initialise");
    ENetAddress address;
    // The range is checked first because the cast to 16 bits below would wrap, turning 65536 into
    // port 0. Resolving the host name may hold up the calling thread.
    if (settings.port <= 0 || settings.port > 65535 || enet_address_set_host(&address, settings.host.c_str()) != 0)
        return unreachable("cannot resolve the server address " + settings.host + ":" + std::to_string(settings.port));
    address.port = static_cast<enet_uint16>(settings.port);
    // With no address to listen on and one peer slot, this host can only be a client. The two
    // zeros leave the bandwidth unlimited in both directions.
    _host.reset(enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0));
    if (!_host) return unreachable("cannot open a UDP socket");
    // The bound of 262144 bytes holds both ways: ENet refuses to send a larger packet, which
    // sendMessage returns as false, and does not accept a larger one from the server.
    _host->maximumPacketSize = 256 * 1024;
    _peer = enet_host_connect(_host.get(), &address, wire::kChannelCount, wire::kProtocolVersion);
    if (!_peer) {
        _host.reset();
        return unreachable("cannot start a connection");
    }
    const auto ms = static_cast<enet_uint32>(settings.connectTimeoutSeconds * 1000.0);
    // Minimum and maximum are equal, so ENet gives the peer up once reliable data has gone
    // unacknowledged for that long; 5 seconds become 5000 ms. The setting stays in force after the
    // handshake, so it also decides how soon a lost server is noticed.
    enet_peer_timeout(_peer, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
    _state = State::Connecting;
    _connectDeadline = steadySeconds() + settings.connectTimeoutSeconds;
    return true;
}

// The one way back to Idle. The second argument decides only whether onDisconnected is reported;
// leaving an open room is reported in either case. State, peer and host are cleared before any
// callback, so a listener finds the service disconnected and its sends are refused.
void EnetNetworkService::reset(NetDisconnectCause cause, bool notifyListeners) {
    // Nothing is open, so a repeated call changes nothing and gives no second callback.
    if (_state == State::Idle && !_host) return;
    if (_peer && (_state == State::Connected || _state == State::Ready)) {
        // The disconnect is only queued here and needs the flush to go out before the host is
        // destroyed below. After a disconnect event the peer is already null and this step is
        // skipped, as it is while still connecting.
        enet_peer_disconnect(_peer, static_cast<enet_uint32>(wire::Cause::ClientLeft));
        enet_host_flush(_host.get());
    }
    _peer = nullptr;
    _host.reset();
    _state = State::Idle;
    _lastCause = cause;
    _roomRequestPending = false;
    if (_inRoom) leftRoom();
    if (notifyListeners) notify([&](NetworkListener& l) { l.onDisconnected(cause); });
}

// Meant to be called once per frame. Arrivals are handled first, so the streams go out with this
// frame's view of the room, and the closing flush also sends what the game queued since the last
// call. The host is tested again at the end because callbacks on the way may have closed it.
void EnetNetworkService::service() {
    if (!_host) return;
    ENetEvent ev;
    // Everything that arrived since the last frame; a callback may reset the connection.
    while (_host && enet_host_service(_host.get(), &ev, 0) > 0) handle(ev);
    // Only the handshake is timed here. The connect event moves the state on, after which ENet's
    // own peer timeout applies.
    if (_state == State::Connecting && steadySeconds() > _connectDeadline) {
        Debug::log("network: no answer from " + _settings.host + ":" + std::to_string(_settings.port));
        reset(NetDisconnectCause::ServerUnreachable, true);
        return;
    }
    if (_state == State::Ready && _inRoom) {
        forgetVanishedObjects();
        const double now = steadySeconds();
        if (now >= _nextStream) {
            // Adding one period to the planned time, not to now, keeps the average rate despite
            // uneven frames: at 10 per second, a stream planned for 4.98 and sent at 5.00 is
            // followed by one at 5.08. The second term limits catching up after a stall: at 8.00
            // with a plan of 5.08 the next time is 7.95, so one extra stream follows on the next
            // frame and not some thirty.
            _nextStream = std::max(_nextStream + 1.0 / _settings.sendRate, now - 0.5 / _settings.sendRate);
            sendStreams();
        }
    }
    if (_host) enet_host_flush(_host.get());
}

void EnetNetworkService::handle(const ENetEvent& ev) {
    switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: {
        _state = State::Connected;
        // No throttling of the stream (the server asks the same of its side).
        enet_peer_throttle_configure(_peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        wire::Writer w(Msg::Hello, 3);
        w.pk().pack_uint32(wire::kProtocolVersion);
        w.pk().pack(_gameVersion);
        w.pk().pack(_local.nickname);
        sendMessage(w);
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE:
        receive(ev.packet->data, ev.packet->dataLength);
        // ENet hands the packet over with the event, so it must be freed here, after the handlers
        // have finished with its bytes. This holds even if a callback has closed the host
        // meanwhile.
        enet_packet_destroy(ev.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT: {
        const bool everConnected = _state != State::Connecting;
        NetDisconnectCause cause = static_cast<NetDisconnectCause>(wire::causeFromNumber(ev.data));
        // ENet gives 0 when no reason came from the other side, as when the peer timed out. What
        // it means then depends on how far the connection got: never established counts as
        // unreachable, otherwise as a timeout.
        if (ev.data == 0) cause = everConnected ? NetDisconnectCause::Timeout : NetDisconnectCause::ServerUnreachable;
        _peer = nullptr; // ENet has already let go of it
        Debug::log(std::string("network: disconnected (") + netDisconnectCauseName(cause) + ")");
        reset(cause, true);
        break;
    }
    case ENET_EVENT_TYPE_NONE: break;
    }
}

// Queues a message; true means that ENet took it, not that it arrived. Sending is allowed from
// Connected on, since the greeting itself goes out before Ready.
bool EnetNetworkService::sendMessage(const wire::Writer& w, wire::Channel channel) {
    if (!_peer || _state == State::Connecting) return false;
    const bool reliable = channel == wire::Channel::Reliable;
    // Without the reliable flag a packet may be lost, and ENet discards one that arrives after a
    // newer one on its channel. That suits streams, where the next state replaces the last.
    ENetPacket* p = enet_packet_create(w.data(), w.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!p) return false;
    // ENet owns the packet only after a successful send; on failure it remains ours and would leak
    // if not destroyed.
    if (enet_peer_send(_peer, static_cast<enet_uint8>(channel), p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

void EnetNetworkService::receive(const void* data, std::size_t size) {
    wire::Message m;
    if (!m.parse(data, size)) {
        Debug::log("network: a malformed message from the server was dropped");
        return;
    }
    wire::Reader r(m.root());
    std::uint32_t kind = 0;
    // Steps over the message kind, so that the handlers start at the first field. The kind itself
    // is taken from the parsed message.
    r.u32(kind);
    dispatch(m, r);
}

NetPlayer* EnetNetworkService::player(int id) {
    if (id == _local.id) return &_local;
    for (NetPlayer& p : _others)
        if (p.id == id) return &p;
    return nullptr;
}

// Applies one server message. Fields are read in the order they were packed, and state is updated
// before the listeners are called, so a callback already sees the new situation.
void EnetNetworkService::dispatch(const wire::Message& m, wire::Reader& r) {
    std::uint32_t u = 0;
    switch (m.kind()) {
    case Msg::Welcome:
        if (!r.u32(u)) break;
        _local.id = static_cast<int>(u);
        _state = State::Ready;
        notify([](NetworkListener& l) { l.onConnectedToMaster(); });
        break;
    case Msg::Joined: {
        std::uint32_t roomId = 0, maxPlayers = 0;
        bool open = true;
        std::string name;
        wire::Props props;
        if (!r.u32(roomId) || !r.str(name, wire::Limits::maxStringBytes) || !r.u32(maxPlayers) ||
            !r.boolean(open) || !r.u32(u) || !r.props(props))
            break;
        _roomRequestPending = false;
        _inRoom = true;
        // The count starts at 1 for the local player and _others is emptied; the PlayerInfo
        // messages that follow fill in those already present.
        _room = NetRoom{name, 1, static_cast<int>(maxPlayers), open, propsFromWire(props)};
        _local.id = static_cast<int>(u);
        _others.clear();
        notify([](NetworkListener& l) { l.onJoinedRoom(); });
        break;
    }
    case Msg::JoinRandomFailed:
    case Msg::CreateFailed: {
        std::uint32_t code = 0;
        // The request is over whether or not the code can be read, so the pending flag is cleared
        // in both cases.
        r.u32(code);
        _roomRequestPending = false;
        const std::string msg = wire::refusalName(static_cast<wire::Refusal>(code));
        if (m.kind() == Msg::JoinRandomFailed)
            notify([&](NetworkListener& l) { l.onJoinRandomFailed(static_cast<int>(code), msg); });
        else notify([&](NetworkListener& l) { l.onCreateRoomFailed(static_cast<int>(code), msg); });
        break;
    }
    case Msg::Left:
        // leaveRoom() has already left on this side, so the server's confirmation finds _inRoom
        // false and does not report the departure twice.
        if (_inRoom) leftRoom();
        break;
    case Msg::PlayerInfo: onPlayer(r, false); break;
    case Msg::PlayerEntered: onPlayer(r, true); break;
    case Msg::PlayerLeft: {
        if (!r.u32(u)) break;
        auto it = std::find_if(_others.begin(), _others.end(), [&](auto& p) { return p.id == static_cast<int>(u); });
        if (it == _others.end()) break;
        // Copied before the erase, because the listeners still need the player's data after it has
        // left the list.
        NetPlayer gone = *it;
        _others.erase(it);
        _room.playerCount = 1 + static_cast<int>(_others.size());
        notify([&](NetworkListener& l) { l.onPlayerLeftRoom(gone); });
        break;
    }
    case Msg::Nickname: {
        std::string name;
        if (!r.u32(u) || !r.str(name, wire::Limits::maxNicknameBytes)) break;
        if (NetPlayer* p = player(static_cast<int>(u))) p->nickname = name;
        break;
    }
    case Msg::PlayerProps: {
        wire::Props delta;
        if (!r.u32(u) || !r.props(delta)) break;
        NetPlayer* p = player(static_cast<int>(u));
        if (!p) break;
        const NetProperties changed = propsFromWire(delta);
        applyProps(p->properties, changed);
        // Listeners get a copy, since a callback may change _others and leave p dangling.
        const NetPlayer copy = *p;
        notify([&](NetworkListener& l) { l.onPlayerPropertiesChanged(copy, changed); });
        break;
    }
    case Msg::RoomProps: {
        wire::Props delta;
        if (!r.props(delta)) break;
        const NetProperties changed = propsFromWire(delta);
        applyProps(_room.properties, changed);
        notify([&](NetworkListener& l) { l.onRoomPropertiesChanged(changed); });
        break;
    }
    case Msg::RoomClosed:
        _room.open = false;
        notify([](NetworkListener& l) { l.onRoomClosed(); });
        break;
    case Msg::Instantiated: onInstantiated(r); break;
    case Msg::InstantiateFailed: {
        std::uint32_t code = 0;
        if (!r.u32(u) || !r.u32(code)) break;
        auto it = std::find_if(_pending.begin(), _pending.end(), [&](auto& o) { return o->requestId == u; });
        if (it == _pending.end()) break;
        // The local copy stays, but no other peer will ever see it.
        Debug::log("network: the server refused to create " + (*it)->path + " (" +
                   wire::refusalName(static_cast<wire::Refusal>(code)) + ")");
        // From here on objectOf() no longer finds the scene object, and it sends no streams.
        _pending.erase(it);
        notify([&](NetworkListener& l) {
            l.onRefused(std::string(wire::refusalName(static_cast<wire::Refusal>(code))) + " instantiate");
        });
        break;
    }
    case Msg::Destroyed:
        if (r.u32(u)) removeObject(static_cast<int>(u), true);
        break;
    case Msg::States: onStates(r); break;
    case Msg::Called: onCalled(r); break;
    case Msg::Refused: {
        std::uint32_t code = 0, about = 0, detail = 0;
        if (!r.u32(code) || !r.u32(about) || !r.u32(detail)) break;
        const std::string what = std::string(wire::refusalName(static_cast<wire::Refusal>(code))) + " message " +
                                 std::to_string(about);
        Debug::log("network: the server refused: " + what);
        notify([&](NetworkListener& l) { l.onRefused(what); });
        break;
    }
    default: break;
    }
}

// Adds another player to the room. Those already there when we joined are added silently; only a
// real arrival is announced. An id already known, the local one included, is ignored, so a
// repeated message cannot list a player twice.
void EnetNetworkService::onPlayer(wire::Reader& r, bool entered) {
    std::uint32_t id = 0;
    NetPlayer p;
    wire::Props props;
    if (!r.u32(id) || !r.str(p.nickname, wire::Limits::maxNicknameBytes) || !r.props(props) || !_inRoom) return;
    p.id = static_cast<int>(id);
    p.properties = propsFromWire(props);
    if (player(p.id)) return;
    _others.push_back(p);
    _room.playerCount = 1 + static_cast<int>(_others.size());
    if (entered) notify([&](NetworkListener& l) { l.onPlayerEnteredRoom(p); });
}

// Clears everything tied to the room, whether it was left by request, by the server or through a
// lost connection. _inRoom goes false first, so callbacks during the clean-up cannot create
// objects in the room being left.
void EnetNetworkService::leftRoom() {
    _inRoom = false;
    _others.clear();
    // Every networked object goes with the room, own ones included.
    std::vector<int> ids;
    // The ids are gathered first because removeObject erases from the map and calls listeners,
    // either of which would upset a loop over it.
    for (auto& [id, o] : _objects) ids.push_back(id);
    for (int id : ids) removeObject(id, true);
    for (auto& p : _pending)
        if (GameObject* go = p->object.get()) Object::destroy(go);
    _pending.clear();
    notify([](NetworkListener& l) { l.onLeftRoom(); });
}

GameObject* EnetNetworkService::spawn(const std::string& path, const Vector3& position, const Quaternion& rotation) {
    const Template* t = Resources::load(path);
    return t ? Object::instantiate(t, position, rotation) : nullptr;
}

// Handles both the confirmation of an own object and the arrival of somebody else's. The first
// only gives the waiting record its view id, as its scene object exists already; the second
// creates a scene object here.
void EnetNetworkService::onInstantiated(wire::Reader& r) {
    std::uint32_t requestId = 0, id = 0, owner = 0;
    std::string path;
    wire::Vec3 pos;
    float rot[4];
    const char* state = nullptr;
    std::uint32_t stateSize = 0;
    if (!r.u32(requestId) || !r.u32(id) || !r.u32(owner) || !r.str(path, wire::Limits::maxTemplateBytes) ||
        !r.vec3(pos) || !r.quat(rot) || !r.bin(state, stateSize, wire::Limits::maxStateBytes) || !_inRoom)
        return;
    std::unique_ptr<EnetNetObject> o;
    if (requestId != 0 && static_cast<int>(owner) == _local.id) {
        auto it = std::find_if(_pending.begin(), _pending.end(), [&](auto& p) { return p->requestId == requestId; });
        if (it == _pending.end()) return;
        o = std::move(*it);
        _pending.erase(it);
    } else {
        if (_objects.count(static_cast<int>(id))) return;
        o = std::make_unique<EnetNetObject>();
        o->path = path;
        o->owner = static_cast<int>(owner);
        o->mine = false;
        // The rotation is packed as x, y, z, w in instantiate(), while this constructor gets the
        // fourth number first. A mirror is kept even if no scene object could be made, so states
        // and calls for its id still find it.
        o->object = spawn(path, Vector3(pos.x, pos.y, pos.z), Quaternion(rot[3], rot[0], rot[1], rot[2]));
        o->hadObject = o->object.get() != nullptr;
        if (!o->hadObject) Debug::log("network: no template " + path + " here; its mirror has no scene object");
    }
    o->id = static_cast<int>(id);
    EnetNetObject& ref = *o;
    _objects[o->id] = std::move(o);
    if (stateSize > 0 && !ref.mine) {
        msgpack::object_handle h;
        if (wire::unpackLimited(state, stateSize, h)) {
            // Reuse the reading path of the stream for the state the object had when we joined.
            wire::Reader values(h.get());
            std::vector<NetValue> vs;
            while (values.remaining() > 0) {
                const msgpack::object* v = nullptr;
                wire::Value wv;
                if (!values.object(v) || !wire::readValue(*v, wv, true)) break;
                vs.push_back(fromWire(wv));
            }
            NetStream s(std::move(vs));
            ref.stream(s);
        }
    }
    notify([&](NetworkListener& l) { l.onObjectInstantiated(ref); });
}

// The record leaves the map before the callback, so findObject() no longer returns it, yet it
// stays valid until this function ends. The scene object is destroyed after the callback so that
// listeners can still look at it. An unknown id is ignored, which makes a repeated removal
// harmless.
void EnetNetworkService::removeObject(int viewId, bool destroyScene) {
    auto it = _objects.find(viewId);
    if (it == _objects.end()) return;
    std::unique_ptr<EnetNetObject> o = std::move(it->second);
    _objects.erase(it);
    notify([&](NetworkListener& l) { l.onObjectDestroyed(*o); });
    if (destroyScene)
        if (GameObject* go = o->object.get()) Object::destroy(go);
}

// Hands each received state to its mirror. An entry whose frame cannot be read ends the whole
// message, while a bad state inside a sound frame costs only that entry.
void EnetNetworkService::onStates(wire::Reader& r) {
    std::uint32_t tick = 0;
    wire::Reader entries(msgpack::object{});
    if (!r.u32(tick) || !r.array(entries)) return;
    while (entries.remaining() > 0) {
        wire::Reader e(msgpack::object{});
        std::uint32_t id = 0;
        const char* data = nullptr;
        std::uint32_t size = 0;
        if (!entries.array(e) || !e.u32(id) || !e.bin(data, size, wire::Limits::maxStateBytes)) return;
        auto it = _objects.find(static_cast<int>(id));
        if (it == _objects.end() || it->second->mine) continue; // not created here yet, or gone
        msgpack::object_handle h;
        if (!wire::unpackLimited(data, size, h)) continue;
        wire::Reader values(h.get());
        std::vector<NetValue> vs;
        bool ok = values.ok();
        while (ok && values.remaining() > 0) {
            const msgpack::object* v = nullptr;
            wire::Value wv;
            ok = values.object(v) && wire::readValue(*v, wv, true);
            if (ok) vs.push_back(fromWire(wv));
        }
        // All values are decoded before the object sees them, so a state that breaks off halfway
        // is never applied in part.
        if (!ok) continue;
        NetStream s(std::move(vs));
        it->second->stream(s);
    }
}

// Checks a call against the game's table of remote calls before running it: the method must be
// listed, the object present, and the number and types of the arguments must match. Handlers may
// therefore rely on the argument list having the declared shape.
void EnetNetworkService::onCalled(wire::Reader& r) {
    std::uint32_t id = 0, sender = 0;
    std::string method;
    wire::Reader args(msgpack::object{});
    if (!r.u32(id) || !r.u32(sender) || !r.str(method, wire::Limits::maxKeyBytes) || !r.array(args)) return;
    const wire::RemoteCall* known = wire::findRemoteCall(method);
    auto obj = _objects.find(static_cast<int>(id));
    auto h = _handlers.find(method);
    if (!known || obj == _objects.end() || args.size() != known->args.size()) return;
    std::vector<NetValue> values;
    for (wire::ArgType t : known->args) {
        const msgpack::object* o = nullptr;
        wire::Value v;
        if (!args.object(o) || !wire::readValue(*o, v, true) || !wire::valueHasType(v, t)) return;
        values.push_back(fromWire(v));
    }
    if (h == _handlers.end()) {
        Debug::log("network: no handler for the remote call " + method);
        return;
    }
    h->second(*obj->second, values);
}

// Tells the server of own objects that vanished without destroy(). The ids are collected first,
// since removeObject changes the map, and it is told to leave the scene alone because there is
// nothing left to destroy.
void EnetNetworkService::forgetVanishedObjects() {
    // An own object whose scene object the game destroyed goes for the others too.
    std::vector<int> gone;
    for (auto& [id, o] : _objects)
        if (o->mine && o->hadObject && !o->object.get()) gone.push_back(id);
    for (int id : gone) {
        wire::Writer w(Msg::Destroy, 1);
        w.pk().pack_uint32(static_cast<std::uint32_t>(id));
        sendMessage(w);
        removeObject(id, false);
    }
}

// Asks each confirmed own object for its values, packs each set by itself and then groups the sets
// into packets. Objects still pending have no id to send under and are not asked.
void EnetNetworkService::sendStreams() {
    std::vector<std::pair<int, msgpack::sbuffer>> states;
    for (auto& [id, o] : _objects) {
        if (!o->mine) continue;
        NetStream s(true);
        o->stream(s);
        if (s.values().empty()) continue;
        msgpack::sbuffer buf;
        wire::Packer pk(buf);
        pk.pack_array(static_cast<std::uint32_t>(s.values().size()));
        // After the first bad value nothing more is packed. The array header then promises more
        // items than follow, so the buffer must be dropped as a whole, as the check below does.
        bool ok = s.values().size() <= wire::Limits::maxContainerItems;
        for (const NetValue& v : s.values()) {
            wire::Value wv;
            ok = ok && toWire(v, wv);
            if (ok) wire::packValue(pk, wv);
        }
        if (!ok || buf.size() > wire::Limits::maxStateBytes) {
            Debug::log("network: the stream of " + o->path + " is too large or holds a bad value; not sent");
            continue;
        }
        states.emplace_back(id, std::move(buf));
    }
    std::size_t first = 0;
    while (first < states.size()) {
        std::size_t n = 0, bytes = 16;
        // Takes as many states as fit, counting 16 bytes for the packet and 8 on top of each
        // state. With a limit of 300, three states of 100 bytes give 124, 232 and 340, so two go
        // together and the third follows alone. The n == 0 case admits a state too large for the
        // limit; without it the outer loop would never advance.
        while (first + n < states.size() && n < wire::Limits::maxContainerItems &&
               (n == 0 || bytes + states[first + n].second.size() + 8 <= wire::Limits::maxStatesPacketBytes))
            bytes += states[first + n++].second.size() + 8;
        wire::Writer w(Msg::State, 1);
        w.pk().pack_array(static_cast<std::uint32_t>(n));
        for (std::size_t i = first; i < first + n; ++i) {
            w.pk().pack_array(2);
            w.pk().pack_uint32(static_cast<std::uint32_t>(states[i].first));
            w.pk().pack_bin(static_cast<std::uint32_t>(states[i].second.size()));
            w.pk().pack_bin_body(states[i].second.data(), static_cast<std::uint32_t>(states[i].second.size()));
        }
        sendMessage(w, wire::Channel::Stream);
        first += n;
    }
}

// True means that the request was queued. The outcome comes later as onJoinedRoom or
// onJoinRandomFailed.
bool EnetNetworkService::joinRandomRoom() {
    if (_state != State::Ready || _inRoom || _roomRequestPending) return false;
    _roomRequestPending = true;
    return sendMessage(wire::Writer(Msg::JoinRandom, 0));
}

bool EnetNetworkService::createRoom(const NetRoomOptions& options) {
    if (_state != State::Ready || _inRoom || _roomRequestPending) return false;
    if (options.maxPlayers < 1 || options.maxPlayers > wire::Limits::maxPlayersPerRoom) return false;
    _roomRequestPending = true;
    wire::Writer w(Msg::CreateRoom, 2);
    w.pk().pack_uint32(static_cast<std::uint32_t>(options.maxPlayers));
    w.pk().pack(options.cleanupOnLeave);
    return sendMessage(w);
}

// Leaves at once without waiting for the server. When this returns, the room's objects are gone
// and the listeners have been told.
bool EnetNetworkService::leaveRoom(bool) {
    if (!_inRoom) return false;
    sendMessage(wire::Writer(Msg::LeaveRoom, 0));
    leftRoom();
    return true;
}

bool EnetNetworkService::closeRoom() {
    if (!_inRoom) return false;
    _room.open = false;
    return sendMessage(wire::Writer(Msg::CloseRoom, 0));
}

// The local player comes first and is in the list even outside a room.
std::vector<NetPlayer> EnetNetworkService::players() const {
    std::vector<NetPlayer> all{_local};
    all.insert(all.end(), _others.begin(), _others.end());
    return all;
}

void EnetNetworkService::setNickname(const std::string& name) {
    // The limit counts bytes, not characters, so the cut may land inside a multi-byte one; the
    // loop then drops bytes until the rest is valid. An invalid byte further forward shortens the
    // name to the part before it.
    std::string n = name.substr(0, wire::Limits::maxNicknameBytes);
    while (!n.empty() && !wire::validUtf8(n)) n.pop_back(); // never cut a character in half
    _local.nickname = n;
    if (_state != State::Ready) return; // sent with the greeting
    wire::Writer w(Msg::SetNickname, 1);
    w.pk().pack(n);
    sendMessage(w);
}

// Everything is checked before anything changes, so a refused call leaves the properties as they
// were. The size limit applies to the merged set: at the limit, a change that removes one key and
// adds another still passes. The local copy changes at once, but only the difference is sent.
bool EnetNetworkService::setPlayerProperties(const NetProperties& changed) {
    wire::Props props;
    NetProperties merged = _local.properties;
    applyProps(merged, changed);
    if (!propsToWire(changed, props) || merged.size() > wire::Limits::maxProperties) return false;
    if (_state != State::Ready) return false;
    _local.properties = merged;
    wire::Writer w(Msg::SetPlayerProps, 1);
    wire::packProps(w.pk(), props);
    return sendMessage(w);
}

bool EnetNetworkService::setRoomProperties(const NetProperties& changed) {
    wire::Props props;
    NetProperties merged = _room.properties;
    applyProps(merged, changed);
    if (!_inRoom || !propsToWire(changed, props) || merged.size() > wire::Limits::maxProperties) return false;
    _room.properties = merged;
    wire::Writer w(Msg::SetRoomProps, 1);
    wire::packProps(w.pk(), props);
    return sendMessage(w);
}

// The scene object appears here immediately and is returned before the server has answered. Until
// the confirmation arrives its view id is 0, it sends no streams, and rpc() and destroy() refuse
// it.
GameObject* EnetNetworkService::instantiate(const std::string& path, const Vector3& position,
                                            const Quaternion& rotation) {
    if (!_inRoom) {
        Debug::log("network: cannot create " + path + " over the network outside a room");
        return nullptr;
    }
    if (path.empty() || path.size() > wire::Limits::maxTemplateBytes || !wire::validUtf8(path)) return nullptr;
    GameObject* go = spawn(path, position, rotation);
    if (!go) return nullptr;
    auto o = std::make_unique<EnetNetObject>();
    o->path = path;
    o->owner = _local.id;
    o->mine = true;
    o->object = go;
    o->hadObject = true;
    o->requestId = _nextRequest++;
    wire::Writer w(Msg::Instantiate, 4);
    w.pk().pack_uint32(o->requestId);
    w.pk().pack(path);
    wire::packVec3(w.pk(), {position.x, position.y, position.z});
    w.pk().pack_array(4);
    for (float f : {rotation.x, rotation.y, rotation.z, rotation.w}) w.pk().pack_float(f);
    sendMessage(w);
    _pending.push_back(std::move(o));
    return go;
}

// Works only on confirmed own objects. removeObject frees the record, so after a true result the
// caller must not touch the reference it passed in.
bool EnetNetworkService::destroy(NetObject& object) {
    auto* o = static_cast<EnetNetObject*>(&object);
    if (!o->mine) return false;
    auto pending = std::find_if(_pending.begin(), _pending.end(), [&](auto& p) { return p.get() == o; });
    if (pending != _pending.end()) return false; // not confirmed yet: nothing to destroy remotely
    if (!_objects.count(o->id)) return false;
    wire::Writer w(Msg::Destroy, 1);
    w.pk().pack_uint32(static_cast<std::uint32_t>(o->id));
    sendMessage(w);
    removeObject(o->id, true);
    return true;
}

// Finds confirmed objects only; an own one still waiting for its id is found through objectOf().
// The pointer is valid until the object is removed or the room is left.
NetObject* EnetNetworkService::findObject(int viewId) const {
    auto it = _objects.find(viewId);
    return it == _objects.end() ? nullptr : it->second.get();
}

NetObject* EnetNetworkService::objectOf(const GameObject* go) const {
    // Mirrors without a scene object hold a null reference, so a null argument would match one of
    // them by mistake.
    if (!go) return nullptr;
    for (auto& [id, o] : _objects)
        if (o->object.get() == go) return o.get();
    for (auto& o : _pending)
        if (o->object.get() == go) return o.get();
    return nullptr;
}

// A second registration for the same method replaces the first. Handlers are not tied to a
// connection or room and stay registered across a reset.
bool EnetNetworkService::registerRemoteCall(const std::string& method, RemoteCallHandler handler) {
    if (!wire::findRemoteCall(method)) {
        Debug::log("network: " + method + " is not one of the game's remote calls");
        return false;
    }
    _handlers[method] = std::move(handler);
    return true;
}

// Sends a call on an own, confirmed object; the local handler is not run here. The arguments are
// held to the same table that onCalled checks on arrival, and a bad one abandons the half-built
// message before anything is sent.
bool EnetNetworkService::rpc(NetObject& object, const std::string& method, const std::vector<NetValue>& args) {
    const wire::RemoteCall* known = wire::findRemoteCall(method);
    if (!known || !object.isMine() || object.viewId() == 0 || !_inRoom || args.size() != known->args.size())
        return false;
    wire::Writer w(Msg::Call, 3);
    w.pk().pack_uint32(static_cast<std::uint32_t>(object.viewId()));
    w.pk().pack(method);
    w.pk().pack_array(static_cast<std::uint32_t>(args.size()));
    for (std::size_t i = 0; i < args.size(); ++i) {
        wire::Value v;
        if (!toWire(args[i], v) || !wire::valueHasType(v, known->args[i])) return false;
        wire::packValue(w.pk(), v);
    }
    return sendMessage(w);
}

} // namespace

std::unique_ptr<NetworkService> makeEnetNetworkService() { return std::make_unique<EnetNetworkService>(); }

} // namespace iw
