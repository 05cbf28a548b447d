/*
 * Names the counters and writes them, with four gauges passed in by the caller, as one line of
 * JSON. The enum's numeric value ties it together, indexing both the name table and the stored
 * values.
 */
#include "ServerStats.h"

namespace iw::server {

const char* counterName(Counter c) {
    // Must follow the order of Counter: BytesIn is 1, so its key is the second entry.
    static constexpr const char* names[] = {
        "packetsIn",      "bytesIn",          "packetsOut",      "bytesOut",        "connections",
        "roomsCreated",   "joins",            "leaves",          "objectsCreated",  "objectsDestroyed",
        "statesIn",       "statePacketsOut",  "callsRelayed",    "malformed",       "oversizePackets",
        "rateLimited",    "peersPerAddress",  "roomsPerServer",  "playersPerRoom",  "noOpenRoom",
        "notInRoom",      "alreadyInRoom",    "nonOwnerStream",  "nonOwnerCall",    "nonOwnerDestroy",
        "unknownObject",  "unknownCall",      "badArguments",    "objectsPerPlayer", "badProperty",
        "versionMismatch", "beforeHello",     "disconnectLeft",  "disconnectTimeout", "disconnectFlooding",
        "disconnectTooSlow", "disconnectProtocol", "disconnectNoHello"};
    // Catches a counter added without a name, but not two names swapped, which would compile and
    // mislabel both values.
    static_assert(sizeof(names) / sizeof(names[0]) == static_cast<int>(Counter::Count));
    return names[static_cast<int>(c)];
}

std::string ServerStats::toJson(std::size_t peers, std::size_t rooms, std::size_t players,
                                std::size_t objects) const {
    std::string s = "{\"peers\": " + std::to_string(peers) + ", \"rooms\": " + std::to_string(rooms) +
                    ", \"players\": " + std::to_string(players) + ", \"objects\": " + std::to_string(objects) +
                    ", \"counters\": {";
    // Zero counters are written too, so the set of keys stays the same. The names are plain
    // letters and need no JSON escaping.
    for (int i = 0; i < static_cast<int>(Counter::Count); ++i) {
        if (i) s += ", ";
        s += "\"" + std::string(counterName(static_cast<Counter>(i))) + "\": " + std::to_string(_values[i]);
    }
    return s + "}}";
}

} // namespace iw::server
