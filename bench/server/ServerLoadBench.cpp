// Load on ironwake-server: ROOMS rooms of PLAYERS bot clients, all multiplexed on one ENet host in
// this process, each streaming a STATE-byte state at RATE Hz for SECONDS on loopback. Prints the
// server's CPU per player, the bytes on the wire per player against the ideal payload, the relay
// latency percentiles (owner's send to every other member's receipt) and the server's RSS per idle
// player.
//   build/bench/server/iw_bench_server [--rooms 100] [--players 10] [--seconds 60] [--state 60] [--rate 10]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <enet/enet.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/ChildProcess.h"
#include "wire/Wire.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace iw;

// Send stamps and receipt times both come from this one clock, so they can be subtracted directly.
// It is steady, so a wall-clock adjustment during the run can't distort a latency.
double seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// Owns the child process: pid stays -1 until start() has run, and the destructor stops the child
// on every return from main, the early error returns included.
struct Server {
    pid_t pid = -1;
    int port = 0;
    bool start(const std::string& exe, int rooms) {
        int output = -1;
        pid = test::startWithOutput({exe, "--listen", "127.0.0.1:0", "--max-peers-per-address", "4000",
                                     "--max-rooms", std::to_string(rooms), "--timeout", "30", "--log", "/dev/null"},
                                    output);
        port = test::readListeningPort(output);
        return port > 0;
    }
    /// Resident memory in KB.
    long rssKb() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string k;
        long v = 0;
        // Reads one label, then throws away the rest of its line, until the label matches. Returns
        // 0 if the file can't be opened or has no such line.
        while (in >> k) {
            if (k == "VmRSS:") {
                in >> v;
                return v;
            }
            std::getline(in, k);
        }
        return 0;
    }
    /// User + system CPU seconds so far.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string s((std::istreambuf_iterator<char>(in)), {});
        // The process name sits in parentheses and may itself hold spaces or brackets, so parsing
        // starts after the last ')'. Skipping two characters lands on field 3; the loop drops
        // fields 3 to 13, which leaves utime (14) and stime (15), both in clock ticks.
        std::istringstream f(s.substr(s.rfind(')') + 2));
        std::string x;
        unsigned long utime = 0, stime = 0;
        for (int i = 3; i <= 13; ++i) f >> x;
        f >> utime >> stime;
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    ~Server() {
        if (pid > 0) {
            // Waiting after the signal reaps the child, so no zombie is left and the server has
            // exited before the bench does.
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// A bot moves through connected, greeted, inRoom and a non-zero object, in that order. pump() sets
// these from server messages, and main waits for all bots to reach one stage before it sends the
// next request.
struct Bot {
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool greeted = false;
    bool inRoom = false;
    std::uint32_t object = 0;
    double nextSend = 0;
};

// Fixed buckets keep add() constant in time and free of allocation, however many deliveries a run
// makes.
struct Histogram {
    // 0.1 ms buckets up to 2 s.
    std::vector<std::uint64_t> buckets = std::vector<std::uint64_t>(20000, 0);
    std::uint64_t n = 0;
    void add(double s) {
        // 0.00234 s becomes 23.4 and lands in bucket 23, reported as 2.3 ms. Anything of 2 s or
        // more goes into the last bucket, so it still counts towards n.
        const auto i = static_cast<std::size_t>(std::clamp(s * 10000.0, 0.0, 19999.0));
        ++buckets[i];
        ++n;
    }
    double percentile(double p) const {
        // Finds the first bucket where the running count passes the target: with n = 200 and p =
        // 50 the target is 100, so the bucket of the 101st sample is returned. An empty histogram
        // never passes its target of 0 and gives 2000.
        std::uint64_t target = static_cast<std::uint64_t>(p / 100.0 * static_cast<double>(n)), seen = 0;
        for (std::size_t i = 0; i < buckets.size(); ++i)
            if ((seen += buckets[i]) > target) return static_cast<double>(i) / 10.0;
        return 2000.0;
    }
};

void send(Bot& b, const wire::Writer& w, wire::Channel ch = wire::Channel::Reliable) {
    // ENet copies the bytes here, so the writer may be a temporary. Flag 0 makes the packet
    // unreliable but sequenced: a lost state isn't resent, and one overtaken by a newer state is
    // dropped.
    ENetPacket* p = enet_packet_create(w.data(), w.size(), ch == wire::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // A successful send hands the packet to ENet; after a failed one it still belongs to the
    // caller and must be destroyed here.
    if (enet_peer_send(b.peer, static_cast<enet_uint8>(ch), p) != 0) enet_packet_destroy(p);
}

} // namespace

int main(int argc, char** argv) {
    int rooms = 100, players = 10, stateBytes = 60;
    double runSeconds = 60, rate = 10;
    std::string exe = std::string(IRONWAKE_BINARY_DIR) + "/server/ironwake-server";
    // Options are read as name and value pairs, so a last name without a value is ignored. The
    // state size is raised to at least 8 because each state begins with an 8-byte send time.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rooms") rooms = std::atoi(argv[i + 1]);
        else if (a == "--players") players = std::atoi(argv[i + 1]);
        else if (a == "--seconds") runSeconds = std::atof(argv[i + 1]);
        else if (a == "--state") stateBytes = std::max(8, std::atoi(argv[i + 1]));
        else if (a == "--rate") rate = std::atof(argv[i + 1]);
        else if (a == "--server") exe = argv[i + 1];
    }
    const int total = rooms * players;
    Server server;
    if (enet_initialize() != 0 || !server.start(exe, rooms)) {
        std::cerr << "cannot start " << exe << "\n";
        return 1;
    }
    // Gives the server's start-up allocations time to finish, since this reading is the baseline
    // for the memory per player.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long rssEmpty = server.rssKb();

    ENetHost* host = enet_host_create(nullptr, static_cast<std::size_t>(total), wire::kChannelCount, 0, 0);
    // A thousand peers' datagrams arrive at this one socket in a burst at every server tick.
    const int big = 32 * 1024 * 1024;
    // The forced variant can exceed the system's limit but needs a privilege; without it the plain
    // option is tried, which the kernel caps at that limit.
    if (setsockopt(host->socket, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big) != 0)
        setsockopt(host->socket, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    ENetAddress addr;
    enet_address_set_host(&addr, "127.0.0.1");
    addr.port = static_cast<enet_uint16>(server.port);
    std::vector<Bot> bots(static_cast<std::size_t>(total));
    Histogram latency;
    std::uint64_t statesReceived = 0;

    // The one place where bot events are handled. It runs until done() holds or the time is up,
    // then asks done() once more, so a condition met by the last batch still counts as success.
    auto pump = [&](double forSeconds, auto&& done) {
        const double until = seconds() + forSeconds;
        ENetEvent ev;
        while (seconds() < until && !done()) {
            int got = enet_host_service(host, &ev, 1);
            // The first call waits up to 1 ms and does the socket work; the later ones only take
            // events already queued. done() isn't looked at until that queue is empty.
            for (; got > 0; got = enet_host_check_events(host, &ev)) {
                // The peer's data field holds the bot's index, not a pointer.
                Bot& b = bots[reinterpret_cast<std::uintptr_t>(ev.peer->data)];
                if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                    b.connected = true;
                    // A deceleration of 0 keeps ENet from lowering the throttle when round trips
                    // get longer. Otherwise it would drop unreliable states under load and skew
                    // the delivery count.
                    enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                                 ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                }
                // Only receive events carry a packet, so nothing needs destroying on this path.
                if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
                wire::Message m;
                if (m.parse(ev.packet->data, ev.packet->dataLength)) {
                    wire::Reader r(m.root());
                    std::uint32_t kind = 0, req = 0, id = 0;
                    r.u32(kind);
                    if (m.kind() == wire::Msg::Welcome) b.greeted = true;
                    if (m.kind() == wire::Msg::Joined) b.inRoom = true;
                    // The bots ask with request number 1. A message with number 0 is passed over,
                    // as it would replace the id this bot must stream under.
                    if (m.kind() == wire::Msg::Instantiated && r.u32(req) && r.u32(id) && req != 0) b.object = id;
                    if (m.kind() == wire::Msg::States) {
                        std::uint32_t tick = 0;
                        wire::Reader entries(msgpack::object{});
                        if (r.u32(tick) && r.array(entries)) {
                            // Taken once per message, so time spent decoding earlier entries isn't
                            // added to the latency of later ones.
                            const double now = seconds();
                            while (entries.remaining() > 0) {
                                wire::Reader e(msgpack::object{});
                                const char* data = nullptr;
                                std::uint32_t size = 0;
                                // A malformed entry ends the whole message. The size check keeps
                                // the 8-byte copy below inside the data.
                                if (!entries.array(e) || !e.u32(id) || !e.bin(data, size, 256) || size < 8) break;
                                double sent = 0;
                                std::memcpy(&sent, data, sizeof sent);
                                latency.add(now - sent);
                                ++statesReceived;
                            }
                        }
                    }
                }
                enet_packet_destroy(ev.packet);
            }
        }
        return done();
    };
    auto all = [&](auto pred) {
        // The predicate is captured by value because the returned function outlives this call; the
        // bots are captured by reference so that each check sees their current flags.
        return [&bots, pred] { return std::all_of(bots.begin(), bots.end(), pred); };
    };

    for (int i = 0; i < total; ++i) {
        bots[i].peer = enet_host_connect(host, &addr, wire::kChannelCount, 0);
        bots[i].peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(i));
        // Connecting only queues the request, so the host is serviced for 50 ms after every 50
        // bots. For 1000 bots that makes 20 pauses and spreads the handshakes over about a second.
        if (i % 50 == 49) pump(0.05, [] { return false; });
    }
    if (!pump(30, all([](const Bot& b) { return b.connected; }))) return std::cerr << "connect failed\n", 1;
    for (Bot& b : bots) {
        wire::Writer w(wire::Msg::Hello, 3);
        w.pk().pack_uint32(wire::kProtocolVersion);
        w.pk().pack(std::string(wire::kDefaultGameVersion));
        w.pk().pack(std::string("bot"));
        send(b, w);
    }
    if (!pump(30, all([](const Bot& b) { return b.greeted; }))) return std::cerr << "hello failed\n", 1;
    // Room by room: the first bot creates it, the others join random and land in it (the fullest
    // open room with a seat).
    for (int r = 0; r < rooms; ++r) {
        wire::Writer create(wire::Msg::CreateRoom, 2);
        create.pk().pack_uint32(static_cast<std::uint32_t>(players));
        create.pk().pack(true);
        Bot& first = bots[static_cast<std::size_t>(r * players)];
        send(first, create);
        // A timeout isn't reported here; a bot left outside is caught by the check on all bots
        // after the loop.
        pump(5, [&] { return first.inRoom; });
        for (int p = 1; p < players; ++p) send(bots[static_cast<std::size_t>(r * players + p)], wire::Writer(wire::Msg::JoinRandom, 0));
        pump(5, [&] {
            for (int p = 1; p < players; ++p)
                if (!bots[static_cast<std::size_t>(r * players + p)].inRoom) return false;
            return true;
        });
    }
    if (!pump(10, all([](const Bot& b) { return b.inRoom; }))) return std::cerr << "join failed\n", 1;
    // Lets the joins settle, so the idle figure covers players who sit in a room but have no
    // object yet.
    pump(1.0, [] { return false; });
    const long rssIdle = server.rssKb();

    for (Bot& b : bots) {
        wire::Writer w(wire::Msg::Instantiate, 4);
        w.pk().pack_uint32(1);
        w.pk().pack(std::string("PlayerShips/Cruiser"));
        wire::packVec3(w.pk(), {});
        w.pk().pack_array(4);
        for (float f : {0.f, 0.f, 0.f, 1.f}) w.pk().pack_float(f);
        send(b, w);
    }
    if (!pump(10, all([](const Bot& b) { return b.object != 0; }))) return std::cerr << "instantiate failed\n", 1;
    pump(0.5, [] { return false; });

    // Streaming: every bot sends its state at the rate, phases spread over the period.
    const double period = 1.0 / rate;
    const double start = seconds();
    // With 1000 bots at 10 Hz the period is 100 ms and bot 500 starts 50 ms in. Without the spread
    // all bots would send in one burst.
    for (int i = 0; i < total; ++i) bots[i].nextSend = start + period * i / total;
    latency = Histogram();
    statesReceived = 0;
    const double cpu0 = server.cpuSeconds();
    // These are running totals since the host was created, so the starting values are kept and
    // subtracted later to leave out the set-up traffic.
    const auto sent0 = host->totalSentData, recv0 = host->totalReceivedData;
    const auto sentP0 = host->totalSentPackets, recvP0 = host->totalReceivedPackets;
    std::vector<char> state(static_cast<std::size_t>(stateBytes), 'x');
    std::uint64_t statesSent = 0;
    while (seconds() - start < runSeconds) {
        const double now = seconds();
        for (Bot& b : bots) {
            if (now < b.nextSend) continue;
            // Adding the period to the due time, not to now, keeps the average rate: a bot that is
            // 3 ms late is still due on its original schedule.
            b.nextSend += period;
            // The stamp is the start of the pass, so time a state spends waiting behind other
            // bots' sends counts as latency.
            std::memcpy(state.data(), &now, sizeof now);
            wire::Writer w(wire::Msg::State, 1);
            w.pk().pack_array(1);
            w.pk().pack_array(2);
            w.pk().pack_uint32(b.object);
            w.pk().pack_bin(static_cast<std::uint32_t>(state.size()));
            w.pk().pack_bin_body(state.data(), static_cast<std::uint32_t>(state.size()));
            send(b, w, wire::Channel::Stream);
            ++statesSent;
        }
        pump(0.001, [] { return true; });
        // With no event argument this sends what was queued and leaves incoming events for the
        // next pump, which handles them.
        enet_host_service(host, nullptr, 0);
        pump(0.002, [] { return false; });
    }
    const double elapsed = seconds() - start;
    const double cpu = server.cpuSeconds() - cpu0;
    const double bytes = static_cast<double>((host->totalSentData - sent0) + (host->totalReceivedData - recv0));
    const double datagrams = static_cast<double>((host->totalSentPackets - sentP0) + (host->totalReceivedPackets - recvP0));
    const double perPlayerSecond = bytes / total / elapsed;
    // Adds 20 bytes of IPv4 and 8 of UDP header per datagram: 1000 B/s in 10 datagrams a second
    // becomes 1280 B/s.
    const double withIp = (bytes + 28.0 * datagrams) / total / elapsed;
    // The application bytes carried: every state sent up, every state relayed down. (The server
    // relays the latest state of each object per tick, so a state overtaken within one tick is
    // never sent down: deliveries fall short of sent × (players − 1).)
    const double ideal = static_cast<double>(statesSent + statesReceived) * stateBytes / total / elapsed;
    // 30 CPU seconds over a 60 s run are 0.5 cores; with 1000 players that is 500 us per player
    // per second and 2000 players per core.
    const double cores = cpu / elapsed;

    std::printf("server load: %d rooms x %d players, %d-byte state at %.0f Hz, %.0f s\n", rooms, players, stateBytes,
                rate, elapsed);
    std::printf("  server CPU: %.3f cores, %.2f us of CPU per player per second, %.0f players per core\n", cores,
                cpu / total / elapsed * 1e6, cores > 0 ? total / cores : 0.0);
    std::printf("  wire per player: %.0f B/s of UDP payload (%.2fx the ideal %.0f B/s of states), %.0f B/s with IP+UDP headers (%.2fx)\n",
                perPlayerSecond, perPlayerSecond / ideal, ideal, withIp, withIp / ideal);
    std::printf("  relay latency: p50 %.1f ms, p99 %.1f ms, p99.9 %.1f ms over %llu deliveries (%.1f%% of %llu states x others)\n",
                latency.percentile(50), latency.percentile(99), latency.percentile(99.9),
                static_cast<unsigned long long>(statesReceived),
                100.0 * static_cast<double>(statesReceived) / (static_cast<double>(statesSent) * (players - 1)),
                static_cast<unsigned long long>(statesSent * static_cast<std::uint64_t>(players - 1)));
    std::printf("  server RSS: %ld KB empty, %ld KB with %d idle players: %.2f KB per idle player\n", rssEmpty, rssIdle,
                total, static_cast<double>(rssIdle - rssEmpty) / total);
    enet_host_destroy(host);
    return 0;
}
