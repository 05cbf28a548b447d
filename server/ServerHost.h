#pragma once
// ironwake-server's network loop: one ENet host, one thread. It hands packets and connection
// events to the room server, runs its tick at a fixed rate, writes the stats file, and caps what
// ENet buffers for each peer (ENet 1.3.17 would otherwise let one peer queue megabytes).
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "RoomServer.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace iw::server {

struct HostOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = wire::kDefaultPort; // 0: any free port (see port())
    double timeoutSeconds = 5.0;             // a silent peer is dropped after this long
    std::string statsFile;                   // empty: none
    std::size_t maxPeers = 4000;
    std::function<void(const std::string&)> log; // connections and drops; null: silent
};

class ServerHost final : public Transport {
public:
    ServerHost(HostOptions options, ServerConfig config);
    ~ServerHost() override;

    /// Binds the socket. False with `error` (address in use, bad host name).
    bool listen(std::string& error);
    /// The bound port (the chosen one when the options asked for 0).
    std::uint16_t port() const { return _port; }
    /// Serves until `stop` turns true, then tells every peer the server is shutting down.
    void run(const std::atomic<bool>& stop);
    /// One pass: waits up to `waitMs` for traffic, handles it, ticks when due.
    void serviceOnce(unsigned waitMs);
    /// Disconnects every peer with `cause` and waits (at most a second) for them to hear it.
    void shutdown(wire::Cause cause);

    RoomServer& rooms() { return _rooms; }

    void send(PeerId peer, wire::Channel channel, const void* data, std::size_t size) override;
    void disconnect(PeerId peer, wire::Cause cause) override;

    /// What a peer has handed ENet and ENet has not yet let go (sent unreliably or acknowledged).
    struct Queue;

private:
    void handleEvents(int first, void* event);
    void writeStats(bool force);
    double now() const;

    HostOptions _options;
    RoomServer _rooms;
    std::unique_ptr<ENetHost, void (*)(ENetHost*)> _host;
    std::uint16_t _port = 0;
    PeerId _nextPeer = 1;
    std::unordered_map<PeerId, ENetPeer*> _peers;
    std::unordered_map<PeerId, Queue*> _queues;
    std::vector<PeerId> _tooSlow;
    double _nextTick = 0;
    double _nextStats = 0;
    std::uint64_t _statsVersion = ~0ull;
    bool _unflushed = false;
    double _epoch = 0;
};

} // namespace iw::server
