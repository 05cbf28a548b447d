#include "ServerHost.h"

#include <chrono>
#include <cstdio>
#include <enet/enet.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace iw::server {

namespace {
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct EnetLibrary {
    EnetLibrary() { ok = enet_initialize() == 0; }
    ~EnetLibrary() {
        if (ok) enet_deinitialize();
    }
    bool ok = false;
};
bool enetReady() {
    static EnetLibrary library;
    return library.ok;
}
constexpr double kStatsInterval = 0.2;
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;
constexpr int kBatchMicroseconds = 2000;
} // namespace

struct ServerHost::Queue {
    std::size_t bytes = 0;
    std::size_t packets = 0;
    bool peerGone = false;
};

namespace {
void releasePacket(ENetPacket* packet) {
    auto* q = static_cast<ServerHost::Queue*>(packet->userData);
    if (!q) return;
    q->bytes -= packet->dataLength;
    if (--q->packets == 0 && q->peerGone) delete q;
}
} // namespace

ServerHost::ServerHost(HostOptions options, ServerConfig config)
    : _options(std::move(options)), _rooms(*this, std::move(config)), _host(nullptr, enet_host_destroy) {
    _epoch = steadySeconds();
}

ServerHost::~ServerHost() {
    _host.reset(); // frees every packet still queued first
    for (auto& [id, q] : _queues) {
        q->peerGone = true;
        if (q->packets == 0) delete q;
    }
}

double ServerHost::now() const { return steadySeconds() - _epoch; }

bool ServerHost::listen(std::string& error) {
    if (!enetReady()) return error = "ENet failed to initialise", false;
    ENetAddress address;
    if (enet_address_set_host(&address, _options.host.c_str()) != 0)
        return error = "cannot resolve " + _options.host, false;
    address.port = _options.port;
    // ENet walks every peer slot on each pass, so the host has as many as the rooms can seat.
    const std::size_t peers =
        std::min(_options.maxPeers, static_cast<std::size_t>(_rooms.config().maxRooms) * wire::Limits::maxPlayersPerRoom + 64);
    ENetHost* host = enet_host_create(&address, peers, wire::kChannelCount, 0, 0);
    if (!host) return error = "cannot listen on " + _options.host + ":" + std::to_string(_options.port), false;
    _host.reset(host);
    // ENet 1.3.17 lacks the later fragment and size fixes: keep every buffer small.
    host->maximumPacketSize = wire::Limits::maxEnetPacketBytes;
    host->maximumWaitingData = wire::Limits::maxWaitingBytes;
    host->duplicatePeers = static_cast<std::size_t>(_rooms.config().maxPeersPerAddress) * 2 + 1;
    // Room for the burst of a tick (the kernel caps it at its own maximum).
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    ENetAddress bound;
    if (enet_socket_get_address(host->socket, &bound) == 0) _port = bound.port;
    _nextTick = now() + _rooms.config().tickSeconds;
    writeStats(true);
    return true;
}

void ServerHost::send(PeerId id, wire::Channel channel, const void* data, std::size_t size) {
    auto it = _peers.find(id);
    if (it == _peers.end()) return;
    Queue* q = _queues.at(id);
    if (q->bytes + size > wire::Limits::maxQueuedReliableBytes) {
        // The peer does not take what it is sent: drop it rather than buffer without end.
        if (std::find(_tooSlow.begin(), _tooSlow.end(), id) == _tooSlow.end()) _tooSlow.push_back(id);
        return;
    }
    const bool reliable = channel == wire::Channel::Reliable;
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    packet->userData = q;
    packet->freeCallback = releasePacket;
    q->bytes += size;
    ++q->packets;
    if (enet_peer_send(it->second, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
    _unflushed = true;
}

void ServerHost::disconnect(PeerId id, wire::Cause cause) {
    auto it = _peers.find(id);
    if (it == _peers.end()) return;
    // What is queued still goes out first, except to a peer that does not take it and at shutdown
    // (waiting for every acknowledgement could outlast the wait for the goodbyes).
    if (cause == wire::Cause::TooSlow || cause == wire::Cause::ServerShutdown) enet_peer_disconnect(it->second, static_cast<enet_uint32>(cause));
    else enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(cause));
    if (_options.log) _options.log("peer " + std::to_string(id) + " dropped: " + wire::causeName(cause));
    it->second->data = nullptr;
    _peers.erase(it);
}

void ServerHost::handleEvents(int first, void* eventPtr) {
    auto* ev = static_cast<ENetEvent*>(eventPtr);
    for (int got = first; got > 0; got = enet_host_check_events(_host.get(), ev)) {
        switch (ev->type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const PeerId id = _nextPeer++;
            ev->peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
            const auto ms = static_cast<enet_uint32>(_options.timeoutSeconds * 1000.0);
            enet_peer_timeout(ev->peer, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
            // ENet's throttle would drop stream packets whenever the round trip wobbles; the
            // stream is one small packet per tick already, so it stays wide open both ways.
            enet_peer_throttle_configure(ev->peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                         ENET_PEER_PACKET_THROTTLE_SCALE, 0);
            _peers[id] = ev->peer;
            _queues[id] = new Queue;
            if (_options.log) _options.log("peer " + std::to_string(id) + " connected");
            _rooms.onConnect(id, ev->peer->address.host, now());
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev->peer->data));
            if (id != 0)
                _rooms.onPacket(id, static_cast<wire::Channel>(ev->channelID), ev->packet->data,
                                ev->packet->dataLength, now());
            enet_packet_destroy(ev->packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const auto id = static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(ev->peer->data));
            ev->peer->data = nullptr;
            if (id != 0) {
                _peers.erase(id);
                if (_options.log)
                    _options.log("peer " + std::to_string(id) + " gone: " +
                                 (ev->data == 0 ? "timeout" : wire::causeName(wire::causeFromNumber(ev->data))));
                // ENet reports a timeout as a disconnect without data.
                _rooms.onDisconnect(id, ev->data == 0 ? wire::Cause::Timeout : wire::causeFromNumber(ev->data));
            }
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
        for (PeerId slow : std::exchange(_tooSlow, {})) _rooms.dropPeer(slow, wire::Cause::TooSlow);
    }
    if (_queues.size() == _peers.size()) return;
    // Queues of peers that are gone are freed once ENet lets go of their last packet.
    for (auto it = _queues.begin(); it != _queues.end();) {
        if (_peers.count(it->first)) {
            ++it;
            continue;
        }
        it->second->peerGone = true;
        if (it->second->packets == 0) delete it->second;
        it = _queues.erase(it);
    }
}

void ServerHost::serviceOnce(unsigned waitMs) {
    ENetEvent ev;
    const int got = enet_host_service(_host.get(), &ev, waitMs);
    if (got > 0) {
        handleEvents(got, &ev);
        // Busy: let the datagrams of the next moment gather, so that ENet's pass over every peer
        // serves many of them at once rather than one per wake-up.
        std::this_thread::sleep_for(std::chrono::microseconds(kBatchMicroseconds));
    }
    const double t = now();
    if (t >= _nextTick) {
        _rooms.tick(t);
        const double step = _rooms.config().tickSeconds;
        _nextTick += step;
        if (_nextTick < t) _nextTick = t + step; // fell behind: no burst of catch-up ticks
        for (PeerId slow : std::exchange(_tooSlow, {})) _rooms.dropPeer(slow, wire::Cause::TooSlow);
    }
    // ENet walks every peer slot on a flush: only when something waits to go out.
    if (_unflushed) enet_host_flush(_host.get());
    _unflushed = false;
    if (t >= _nextStats) writeStats(false);
}

void ServerHost::run(const std::atomic<bool>& stop) {
    while (!stop.load()) {
        const double wait = std::max(0.0, _nextTick - now());
        serviceOnce(static_cast<unsigned>(std::min(wait * 1000.0, 50.0)));
    }
    shutdown(wire::Cause::ServerShutdown);
}

void ServerHost::shutdown(wire::Cause cause) {
    if (!_host) return;
    for (PeerId id : _rooms.peerIds()) _rooms.dropPeer(id, cause);
    for (auto& [id, peer] : _peers) enet_peer_disconnect(peer, static_cast<enet_uint32>(cause));
    _peers.clear();
    const double until = now() + 1.0;
    ENetEvent ev;
    while (now() < until) {
        bool connected = false;
        for (std::size_t i = 0; i < _host->peerCount; ++i)
            if (_host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) connected = true;
        if (!connected) break;
        if (enet_host_service(_host.get(), &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(ev.packet);
    }
    writeStats(true);
}

void ServerHost::writeStats(bool force) {
    _nextStats = now() + kStatsInterval;
    if (_options.statsFile.empty()) return;
    const std::uint64_t v = _rooms.stats().version() + _rooms.peerCount() * 7919 + _rooms.roomCount();
    if (!force && v == _statsVersion) return;
    _statsVersion = v;
    // Written aside and renamed, so a reader never sees half a file.
    const std::string tmp = _options.statsFile + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return;
        out << _rooms.statsJson() << "\n";
    }
    std::error_code ec;
    std::filesystem::rename(tmp, _options.statsFile, ec);
}

} // namespace iw::server
