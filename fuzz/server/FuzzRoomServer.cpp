// Fuzzes ironwake-server's message decoder and dispatcher without sockets. The input is a list of
// records, each [op][length lo][length hi][bytes…]: op's low two bits choose one of four peers,
// the next two what happens (a reliable packet, a stream packet, a tick, a reconnect). Every peer
// has said hello already, so the fuzzer spends its time in the rooms. Everything the server sends
// must parse under its own limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "RoomServer.h"

namespace {

using namespace iw;

class CheckingTransport final : public server::Transport {
public:
    void send(server::PeerId, wire::Channel, const void* data, std::size_t size) override {
        wire::Message m;
        if (!m.parse(data, size)) std::abort(); // the server sent something a client must refuse
    }
    void disconnect(server::PeerId, wire::Cause) override {}
};

void hello(server::RoomServer& rooms, server::PeerId peer, double now) {
    wire::Writer w(wire::Msg::Hello, 3);
    w.pk().pack_uint32(wire::kProtocolVersion);
    w.pk().pack(std::string(wire::kDefaultGameVersion));
    w.pk().pack(std::string("fuzz"));
    rooms.onPacket(peer, wire::Channel::Reliable, w.data(), w.size(), now);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckingTransport transport;
    server::ServerConfig config;
    config.maxRooms = 3;
    server::RoomServer rooms(transport, config);
    constexpr int kPeers = 4;
    server::PeerId ids[kPeers];
    server::PeerId next = 1;
    double now = 0;
    for (auto& id : ids) {
        id = next++;
        rooms.onConnect(id, 0x0100007f, now);
        hello(rooms, id, now);
    }
    std::size_t i = 0;
    while (i + 3 <= size) {
        const std::uint8_t op = data[i];
        const std::size_t len = std::min<std::size_t>(data[i + 1] | (data[i + 2] << 8), size - i - 3);
        const std::uint8_t* body = data + i + 3;
        i += 3 + len;
        const int peer = op & 3;
        now += 0.001;
        switch ((op >> 2) & 3) {
        case 0: rooms.onPacket(ids[peer], wire::Channel::Reliable, body, len, now); break;
        case 1: rooms.onPacket(ids[peer], wire::Channel::Stream, body, len, now); break;
        case 2:
            now += 0.1;
            rooms.tick(now);
            break;
        case 3:
            rooms.onDisconnect(ids[peer], wire::Cause::Timeout);
            ids[peer] = next++;
            rooms.onConnect(ids[peer], 0x0100007f, now);
            hello(rooms, ids[peer], now);
            break;
        }
    }
    rooms.tick(now + 1.0);
    return 0;
}
