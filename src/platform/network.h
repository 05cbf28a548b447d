#pragma once
// The real-time networking service as the game sees it: a connection with a game version, rooms
// (join random, create with a player limit, close, leave), the local nickname and custom player
// and room properties, networked instantiation of templates, a state stream per object from its
// owner to the other peers, and remote calls by name from a closed list.
//
// Everything runs on the main thread: the program calls `service()` once per frame, and every
// callback, stream read and remote call happens inside that call, between frames.
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace iw {

class GameObject;

/// A boxed value of properties, streams and remote calls.
using NetValue = std::variant<std::monostate, bool, int, float, std::string, Vector3>;
/// Custom properties by key. Setting a key to the empty value (std::monostate) removes it.
using NetProperties = std::map<std::string, NetValue>;

/// Why the connection ended (or never came about).
enum class NetDisconnectCause {
    None,
    ClientLeft,         // this client disconnected
    ServerShutdown,     // the server stopped or restarts
    VersionMismatch,    // the server serves another game or protocol version
    Timeout,            // the server stopped answering
    ProtocolError,      // the server did not understand this client
    Flooding,           // this client sent too much
    TooManyFromAddress, // too many connections from this address
    ServerFull,
    TooSlow,            // this client did not take what it was sent
    NoHello,
    ServerUnreachable,  // nothing answered at the server's address
};
/// The service's name of a cause ("server_unreachable"), for logs and analytics.
const char* netDisconnectCauseName(NetDisconnectCause cause);

struct NetPlayer {
    int id = 0;
    std::string nickname;
    NetProperties properties;
    bool isLocal = false;
};

struct NetRoom {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool open = true;
    NetProperties properties;
};

struct NetRoomOptions {
    int maxPlayers = 10; // 1 to 10
    /// Whether the networked objects of a player who leaves are destroyed for everyone.
    bool cleanupOnLeave = true;
};

struct NetworkSettings {
    std::string host = "127.0.0.1";
    int port = 7350;
    /// How long a connection attempt may take before it counts as unreachable.
    double connectTimeoutSeconds = 5.0;
    /// Stream updates of the own objects per second.
    double sendRate = 10.0;
};

/// The values of one stream update: written in order by the owner, taken in the same order by
/// every other peer.
class NetStream {
public:
    explicit NetStream(bool writing) : _writing(writing) {}
    NetStream(std::vector<NetValue> values) : _writing(false), _values(std::move(values)) {}

    /// True on the owner (values are to be sent), false on the others (values are to be taken).
    bool isWriting() const { return _writing; }
    void sendNext(const NetValue& value) { _values.push_back(value); }
    /// The next value; the empty value once none is left.
    NetValue receiveNext() { return _next < _values.size() ? _values[_next++] : NetValue{}; }
    bool hasNext() const { return _next < _values.size(); }
    const std::vector<NetValue>& values() const { return _values; }

private:
    bool _writing;
    std::vector<NetValue> _values;
    std::size_t _next = 0;
};

/// A component of a networked object that takes part in its stream: called on each stream update,
/// on the owner to write and on the others to read.
class NetworkObserver {
public:
    virtual ~NetworkObserver() = default;
    virtual void onNetworkStream(NetStream& stream) = 0;
};

/// A networked object: the server's id for it, its owner and its local scene object.
class NetObject {
public:
    virtual ~NetObject() = default;
    /// The id the server assigned; 0 while the own object's creation is not yet confirmed.
    virtual int viewId() const = 0;
    /// The player id of the owner (0: its owner left and it stays without one).
    virtual int ownerId() const = 0;
    /// True when the local player owns it.
    virtual bool isMine() const = 0;
    virtual const std::string& templatePath() const = 0;
    /// The local copy; null when its template does not exist here or it was destroyed.
    virtual GameObject* gameObject() const = 0;
    /// A stream hook besides the object's NetworkObserver components (null removes it).
    virtual void setStreamHandler(std::function<void(NetStream&)> handler) = 0;
};

/// Receives the service's callbacks. Every method has an empty default.
class NetworkListener {
public:
    virtual ~NetworkListener() = default;
    /// Connected and greeted by the server: rooms can be joined or created.
    virtual void onConnectedToMaster() {}
    virtual void onDisconnected(NetDisconnectCause cause) {}
    /// No open room has a seat.
    virtual void onJoinRandomFailed(int code, const std::string& message) {}
    virtual void onCreateRoomFailed(int code, const std::string& message) {}
    virtual void onJoinedRoom() {}
    virtual void onLeftRoom() {}
    virtual void onPlayerEnteredRoom(const NetPlayer& player) {}
    virtual void onPlayerLeftRoom(const NetPlayer& player) {}
    virtual void onPlayerPropertiesChanged(const NetPlayer& player, const NetProperties& changed) {}
    virtual void onRoomPropertiesChanged(const NetProperties& changed) {}
    virtual void onRoomClosed() {}
    /// A networked object exists: another player's new mirror, or the own object confirmed.
    virtual void onObjectInstantiated(NetObject& object) {}
    /// A networked object is about to go (its scene object is destroyed right after).
    virtual void onObjectDestroyed(NetObject& object) {}
    /// The server refused a request of this client (`what`: "not_owner remote call", say).
    virtual void onRefused(const std::string& what) {}
};

/// Handles one remote call on the object it was sent for; the arguments have the call's types.
using RemoteCallHandler = std::function<void(NetObject& target, const std::vector<NetValue>& args)>;

class NetworkService {
public:
    virtual ~NetworkService() = default;

    /// Receives traffic, sends the own objects' streams when due and runs the callbacks. Once per
    /// frame, on the main thread.
    virtual void service() = 0;

    // Connection
    /// The server and timings to use (the program sets them from its command line).
    virtual void setSettings(const NetworkSettings& settings) = 0;
    virtual const NetworkSettings& settings() const = 0;
    virtual void setGameVersion(const std::string& version) = 0;
    /// Starts connecting with the settings; the flow continues in onConnectedToMaster or
    /// onDisconnected (an unreachable server is reported there too). False when already connected
    /// or connecting.
    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    /// Connected and greeted: room requests may be made.
    virtual bool isConnectedAndReady() const = 0;
    virtual NetDisconnectCause lastDisconnectCause() const = 0;

    // Rooms. Requests return false when they cannot be sent (not ready, not in a room…); their
    // outcome arrives as callbacks.
    /// This service keeps no room list, so a client is never in a lobby.
    virtual bool inLobby() const = 0;
    virtual void leaveLobby() = 0;
    virtual bool joinRandomRoom() = 0;
    virtual bool createRoom(const NetRoomOptions& options) = 0;
    virtual bool inRoom() const = 0;
    /// Leaves the room; every networked object of this client goes. (No rejoin is kept, so
    /// `becomeInactive` leaves like any other leave.)
    virtual bool leaveRoom(bool becomeInactive = false) = 0;
    /// Closes the current room to further joins.
    virtual bool closeRoom() = 0;
    /// The current room; null when not in one.
    virtual const NetRoom* currentRoom() const = 0;
    /// The players of the current room, the local one included.
    virtual std::vector<NetPlayer> players() const = 0;
    virtual const NetPlayer& localPlayer() const = 0;
    virtual void setNickname(const std::string& name) = 0;
    /// False for a value the service does not carry in properties (a Vector3) or too many keys.
    virtual bool setPlayerProperties(const NetProperties& changed) = 0;
    virtual bool setRoomProperties(const NetProperties& changed) = 0;

    // Networked objects
    /// Creates the template here at once and on every other peer of the room; the local player owns
    /// it. Null (logged) when not in a room or the template does not exist.
    virtual GameObject* instantiate(const std::string& templatePath, const Vector3& position,
                                    const Quaternion& rotation) = 0;
    /// Destroys an own networked object everywhere. False for another player's object.
    virtual bool destroy(NetObject& object) = 0;
    virtual NetObject* findObject(int viewId) const = 0;
    virtual NetObject* objectOf(const GameObject* gameObject) const = 0;

    // Remote calls
    /// Sets the handler of a call. False for a name outside the game's closed list.
    virtual bool registerRemoteCall(const std::string& method, RemoteCallHandler handler) = 0;
    /// Sends a call to the object's copies on every other peer. False when the object is not the
    /// local player's (or not yet confirmed), the name is not in the list or an argument has the
    /// wrong type.
    virtual bool rpc(NetObject& object, const std::string& method, const std::vector<NetValue>& args) = 0;

    virtual void addListener(NetworkListener* listener) = 0;
    virtual void removeListener(NetworkListener* listener) = 0;

    /// The service the game uses (null: none; online play then never connects). Caller owns it.
    static void install(NetworkService* service) { slot() = service; }
    static NetworkService* installed() { return slot(); }

private:
    static NetworkService*& slot() {
        static NetworkService* service = nullptr;
        return service;
    }
};

} // namespace iw
