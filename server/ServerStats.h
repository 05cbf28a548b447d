#pragma once
// The server's counters: traffic, what it relayed, and every refusal by limit or right. --stats
// writes them as one JSON object.
#include <array>
#include <cstdint>
#include <string>

namespace iw::server {

enum class Counter : int {
    PacketsIn,
    BytesIn,
    PacketsOut,
    BytesOut,
    Connections,
    RoomsCreated,
    Joins,
    Leaves,
    ObjectsCreated,
    ObjectsDestroyed,
    StatesIn,
    StatePacketsOut,
    CallsRelayed,
    // refusals
    Malformed,
    OversizePackets,
    RateLimited,
    PeersPerAddress,
    RoomsPerServer,
    PlayersPerRoom,
    NoOpenRoom,
    NotInRoom,
    AlreadyInRoom,
    NonOwnerStream,
    NonOwnerCall,
    NonOwnerDestroy,
    UnknownObject,
    UnknownCall,
    BadArguments,
    ObjectsPerPlayer,
    BadProperty,
    VersionMismatch,
    BeforeHello,
    // disconnects
    DisconnectLeft,
    DisconnectTimeout,
    DisconnectFlooding,
    DisconnectTooSlow,
    DisconnectProtocol,
    DisconnectNoHello,
    Count
};

/// The JSON key of a counter ("nonOwnerStream").
const char* counterName(Counter c);

class ServerStats {
public:
    void add(Counter c, std::uint64_t n = 1) { _values[static_cast<int>(c)] += n; }
    std::uint64_t get(Counter c) const { return _values[static_cast<int>(c)]; }
    /// Bumped on every change; the stats file is rewritten only when it moved.
    std::uint64_t version() const {
        std::uint64_t v = 0;
        for (auto x : _values) v += x;
        return v;
    }
    /// {"peers": …, "rooms": …, "players": …, "objects": …, "counters": {...}}
    std::string toJson(std::size_t peers, std::size_t rooms, std::size_t players, std::size_t objects) const;

private:
    std::array<std::uint64_t, static_cast<int>(Counter::Count)> _values{};
};

} // namespace iw::server
