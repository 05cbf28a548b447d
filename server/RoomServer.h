#pragma once
// The rooms, players and networked objects of ironwake-server, and the dispatcher of every client
// message. It knows nothing of sockets: the transport hands it packets and connection events and
// carries what it sends, so the same code runs behind ENet, in the fuzzer and in tests.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ServerStats.h"
#include "wire/Wire.h"

namespace iw::server {

using PeerId = std::uint32_t;

/// Where the room server's messages go.
class Transport {
public:
    virtual ~Transport() = default;
    /// Queues one message for a peer: reliable and ordered on Channel::Reliable, unreliable and
    /// sequenced on Channel::Stream.
    virtual void send(PeerId peer, wire::Channel channel, const void* data, std::size_t size) = 0;
    /// Ends a connection; the peer reads `cause`. The room server has already forgotten the peer.
    virtual void disconnect(PeerId peer, wire::Cause cause) = 0;
};

struct ServerConfig {
    int maxRooms = 1000;
    int maxPeersPerAddress = 16;
    std::string gameVersion = wire::kDefaultGameVersion;
    double tickSeconds = 0.1;
    /// A peer that has not said hello by then is dropped.
    double helloSeconds = 5.0;
    /// Every this many ticks each object's latest state is sent again even when unchanged, so a
    /// lost datagram is made good.
    int refreshTicks = 10;
};

class RoomServer {
public:
    RoomServer(Transport& transport, ServerConfig config);

    /// A new connection from an IPv4 address (network order, as ENet gives it).
    void onConnect(PeerId peer, std::uint32_t address, double now);
    /// The connection is gone (the peer left, timed out, or the transport dropped it).
    void onDisconnect(PeerId peer, wire::Cause cause);
    /// One packet from a peer on a channel.
    void onPacket(PeerId peer, wire::Channel channel, const void* data, std::size_t size, double now);
    /// The server tick: aggregated states to every player, hello timeouts.
    void tick(double now);
    /// Drops a peer with a cause (server-side decisions: flooding, too slow, shutdown).
    void dropPeer(PeerId peer, wire::Cause cause);

    ServerStats& stats() { return _stats; }
    const ServerConfig& config() const { return _config; }
    std::size_t roomCount() const { return _rooms.size(); }
    std::size_t peerCount() const { return _peers.size(); }
    std::vector<PeerId> peerIds() const;
    /// The stats as JSON: gauges (peers, rooms, players in rooms, objects) and every counter.
    std::string statsJson() const;

private:
    struct Peer {
        PeerId id = 0;
        std::uint32_t address = 0;
        bool greeted = false;
        std::string nickname;
        wire::Props props;
        std::uint32_t room = 0;
        double connectedAt = 0;
        double tokens = wire::Limits::messageBurst;
        double refilledAt = 0;
        int malformed = 0;
        int droppedInARow = 0;
        std::uint32_t objectCount = 0;
    };
    struct Object {
        std::uint32_t id = 0;
        PeerId owner = 0;
        std::string templatePath;
        wire::Vec3 position;
        std::array<float, 4> rotation{0, 0, 0, 1};
        std::vector<char> state;
        bool dirty = false;
    };
    struct Room {
        std::uint32_t id = 0;
        std::string name;
        int maxPlayers = 0;
        bool open = true;
        bool cleanup = true;
        std::vector<PeerId> members;
        wire::Props props;
        std::map<std::uint32_t, Object> objects;
    };

    bool admit(Peer& p, double now);
    void dispatch(Peer& p, const wire::Message& m, wire::Channel channel);
    void malformed(Peer& p);
    void refuse(Peer& p, wire::Refusal why, wire::Msg about, std::uint32_t detail = 0);

    void hello(Peer& p, wire::Reader& r);
    void joinRandom(Peer& p);
    void createRoom(Peer& p, wire::Reader& r);
    void join(Peer& p, Room& room);
    void leave(Peer& p, bool tellLeaver);
    void closeRoom(Peer& p);
    void setNickname(Peer& p, wire::Reader& r);
    void setPlayerProps(Peer& p, wire::Reader& r);
    void setRoomProps(Peer& p, wire::Reader& r);
    void instantiate(Peer& p, wire::Reader& r);
    void destroy(Peer& p, wire::Reader& r);
    void state(Peer& p, wire::Reader& r);
    void call(Peer& p, wire::Reader& r);

    Room* roomOf(const Peer& p);
    void sendTo(PeerId peer, const wire::Writer& w, wire::Channel channel = wire::Channel::Reliable);
    void sendToOthers(const Room& room, PeerId except, const wire::Writer& w);
    void sendStates(Room& room, bool refresh);
    static bool mergeProps(wire::Props& into, const wire::Props& delta);
    wire::Writer instantiated(const Object& o, std::uint32_t requestId) const;

    Transport& _transport;
    ServerConfig _config;
    ServerStats _stats;
    std::unordered_map<PeerId, Peer> _peers;
    std::map<std::uint32_t, Room> _rooms;
    std::uint32_t _nextRoomId = 1;
    std::uint32_t _nextObjectId = 1;
    std::uint64_t _tick = 0;
};

} // namespace iw::server
