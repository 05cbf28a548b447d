// Three clients reach the server through a small UDP proxy that drops 10 % of the datagrams,
// delays every one by 50 ms and holds back 2 % a little longer so that later ones overtake them.
// Room membership, ownership and the latest states still converge; calls arrive once and in order.
#include <arpa/inet.h>
#include <array>
#include <numeric>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <queue>
#include <random>
#include <sys/socket.h>

#include "net/NetTestSupport.h"

namespace iw::test {
namespace {

// A single thread relays both directions. Clients send to _front, and each client address gets its
// own upstream socket, so the server sees separate peers and the socket a reply arrives on tells
// which client it is for.
class UdpProxy {
public:
    struct Impairment {
        // Applied to each datagram in each direction, so a request and its answer both get through
        // with a chance of 0.9 * 0.9 = 0.81.
        double drop = 0.10;
        double delaySeconds = 0.050;
        double reorder = 0.02;
        // A held-back datagram is due after 80 ms instead of 50, so those arriving less than 30 ms
        // behind it can overtake it.
        double reorderExtraSeconds = 0.030;
    };

    UdpProxy(int serverPort, Impairment imp) : _imp(imp), _serverPort(serverPort) {
        // Port 0 lets the system choose a free port; getsockname reads back which one it was.
        _front = bound(0);
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(_front, reinterpret_cast<sockaddr*>(&a), &len);
        _port = ntohs(a.sin_port);
        // Started last, because run() uses _front and the other members from its first round on.
        _thread = std::thread([this] { run(); });
    }
    ~UdpProxy() {
        // The order matters: the thread must have ended before its sockets are closed. It notices
        // the flag after at most about one poll timeout, so the join is short.
        _stop = true;
        _thread.join();
        close(_front);
        for (auto& [k, s] : _upstream) close(s);
    }
    int port() const { return _port; }
    int dropped() const { return _dropped; }

private:
    using Clock = std::chrono::steady_clock;
    struct Datagram {
        Clock::time_point due;
        int socket;
        sockaddr_in to;
        std::vector<char> bytes;
        // Together with std::greater this puts the earliest due time on top; a priority_queue
        // would otherwise give the latest.
        bool operator>(const Datagram& o) const { return due > o.due; }
    };

    static int bound(int port) {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return s;
    }
    static std::uint64_t key(const sockaddr_in& a) {
        // The 16 port bits sit below the 32 address bits. The cast comes before the shift so that
        // no address bits are lost. Byte order is irrelevant, as the key is only compared.
        return (static_cast<std::uint64_t>(a.sin_addr.s_addr) << 16) | a.sin_port;
    }
    void schedule(int socket, const sockaddr_in& to, const char* data, std::size_t n) {
        std::uniform_real_distribution<double> u(0.0, 1.0);
        // The loss is decided on arrival, so a dropped datagram never enters the queue.
        if (u(_rng) < _imp.drop) {
            ++_dropped;
            return;
        }
        double delay = _imp.delaySeconds;
        if (u(_rng) < _imp.reorder) delay += _imp.reorderExtraSeconds;
        // The bytes are copied because the caller reuses its buffer for the next datagram.
        _queue.push({Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay)),
                     socket, to, std::vector<char>(data, data + n)});
    }
    void run() {
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(static_cast<std::uint16_t>(_serverPort));
        char buf[65536];
        while (!_stop) {
            // Both lists are rebuilt each round in the same order, so index i means the same
            // socket and client in both. Index 0 is _front, with an empty address as filler. A
            // socket added during a round is polled from the next one.
            std::vector<pollfd> fds{{_front, POLLIN, 0}};
            std::vector<sockaddr_in> clients{{}};
            for (auto& [k, s] : _upstream) {
                fds.push_back({s, POLLIN, 0});
                clients.push_back(_clients[k]);
            }
            // The 1 ms timeout limits how late a queued datagram leaves when no traffic arrives.
            poll(fds.data(), fds.size(), 1);
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = recvfrom(fds[i].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n <= 0) continue;
                if (i == 0) {
                    // From a client: forward through that client's own socket towards the server.
                    const auto k = key(from);
                    if (!_upstream.count(k)) {
                        // First datagram from this address: open its socket and remember where
                        // replies go.
                        _upstream[k] = bound(0);
                        _clients[k] = from;
                    }
                    schedule(_upstream[k], server, buf, static_cast<std::size_t>(n));
                } else {
                    // Replies leave through _front, so the client gets them from the address it
                    // sends to.
                    schedule(_front, clients[i], buf, static_cast<std::size_t>(n));
                }
            }
            while (!_queue.empty() && _queue.top().due <= Clock::now()) {
                // d refers to the queue's top element, so the send has to come before the pop.
                const Datagram& d = _queue.top();
                sendto(d.socket, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
                _queue.pop();
            }
        }
    }

    Impairment _imp;
    int _serverPort;
    int _front = -1;
    int _port = 0;
    std::map<std::uint64_t, int> _upstream;
    std::map<std::uint64_t, sockaddr_in> _clients;
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> _queue;
    // The fixed seed repeats the sequence of draws; which datagram meets which draw still depends
    // on arrival order.
    std::mt19937 _rng{20261223};
    // The two atomics are shared with the test's thread while run() is active; the queue, the maps
    // and the generator belong to the proxy thread until it is joined.
    std::atomic<bool> _stop{false};
    std::atomic<int> _dropped{0};
    std::thread _thread;
};

/// One client's object: the owner streams `value`; a mirror keeps the last value it read.
struct Streamed {
    int value = 0;
    // Starts at a value the owner never streams, so a mirror that has read nothing can't pass as
    // converged.
    int lastRead = -1;
};

TEST(Impairment, MembershipOwnershipAndStatesConvergeAndCallsArriveOnceInOrder) {
    NetWorld world;
    ServerProcess server;
    ASSERT_TRUE(server.running());
    UdpProxy proxy(server.port(), {});
    std::array<TestClient, 3> c;
    std::vector<TestClient*> all{&c[0], &c[1], &c[2]};
    auto pump = [&](const std::function<bool()>& done, double s) { return pumpUntil(world, all, done, s); };
    for (TestClient& x : c) x.connect(proxy.port(), wire::kDefaultGameVersion, 5.0);
    ASSERT_TRUE(pump([&] { return std::all_of(c.begin(), c.end(), [](auto& x) { return x.net->isConnectedAndReady(); }); }, 10));
    c[0].net->createRoom({10, true});
    ASSERT_TRUE(pump([&] { return c[0].net->inRoom(); }, 5));
    for (int i : {1, 2}) {
        c[i].net->joinRandomRoom();
        ASSERT_TRUE(pump([&] { return c[i].net->inRoom(); }, 5));
    }

    // Each owns one object and streams a rising value.
    std::array<Streamed, 3> own;
    std::array<NetObject*, 3> objects{};
    for (int i = 0; i < 3; ++i) {
        objects[i] = c[i].net->objectOf(c[i].net->instantiate("NetTest/Buoy", Vector3(i, 0, 0), Rotations::identity()));
        objects[i]->setStreamHandler([&own, i](NetStream& s) { s.sendNext(own[i].value); });
    }
    // The lookups below go by viewId, so each owner must have a nonzero one first.
    ASSERT_TRUE(pump([&] { return std::all_of(objects.begin(), objects.end(), [](auto* o) { return o->viewId() != 0; }); }, 5));
    // mirrors[reader][owner]
    std::map<std::pair<int, int>, Streamed> mirrors;
    auto hookMirrors = [&] {
        for (int r = 0; r < 3; ++r)
            for (int o = 0; o < 3; ++o) {
                // Runs again on every poll until all 3 * 2 = 6 pairs are hooked, so pairs already
                // done are skipped.
                if (r == o || mirrors.count({r, o})) continue;
                NetObject* m = c[r].net->findObject(objects[o]->viewId());
                if (!m) continue;
                // A std::map keeps references valid across later insertions, so the handler may
                // hold on to this one.
                Streamed& rec = mirrors[{r, o}];
                m->setStreamHandler([&rec](NetStream& s) {
                    NetValue v = s.receiveNext();
                    if (auto* n = std::get_if<int>(&v)) rec.lastRead = *n;
                });
            }
        return mirrors.size() == 6;
    };
    ASSERT_TRUE(pump(hookMirrors, 5));

    std::vector<int> got1, got2;
    auto record = [](std::vector<int>& into) {
        return [&into](NetObject&, const std::vector<NetValue>& args) { into.push_back(std::get<int>(args[0])); };
    };
    c[1].net->registerRemoteCall("remoteShootGunEvent", record(got1));
    c[2].net->registerRemoteCall("remoteShootGunEvent", record(got2));
    constexpr int kCalls = 30;
    int sent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition does the work here: each poll raises all three values and sends at most one
    // call, which mixes calls with state updates. It ends after two seconds; the three-second
    // limit is only a backstop.
    pump([&] {
        for (Streamed& o : own) ++o.value;
        // The calls carry 0 to 29, so a gap, a repeat or a swap shows in the received list.
        if (sent < kCalls) EXPECT_TRUE(c[0].net->rpc(*objects[0], "remoteShootGunEvent", {sent++}));
        return std::chrono::steady_clock::now() > until;
    }, 3);
    ASSERT_EQ(sent, kCalls);

    // The values stop changing; every mirror ends on its owner's last value.
    ASSERT_TRUE(pump([&] {
        for (auto& [k, m] : mirrors)
            if (m.lastRead != own[k.second].value) return false;
        // At least, not exactly, so that a duplicate ends the wait and then fails the comparison
        // below.
        return got1.size() >= kCalls && got2.size() >= kCalls;
    }, 8)) << "dropped " << proxy.dropped();
    std::vector<int> expected(kCalls);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(got1, expected);
    EXPECT_EQ(got2, expected);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(c[r].net->players().size(), 3u);
        for (int o = 0; o < 3; ++o)
            if (o != r) EXPECT_EQ(c[r].net->findObject(objects[o]->viewId())->ownerId(), c[o].net->localPlayer().id);
    }
    // Without a single loss the run would have proved nothing about recovery.
    EXPECT_GT(proxy.dropped(), 0);

    // Taken before leaving, since the id is needed after the object is gone.
    const int leaverObject = objects[1]->viewId();
    c[1].net->leaveRoom();
    ASSERT_TRUE(pump([&] {
        return c[0].net->players().size() == 2 && c[2].net->players().size() == 2 &&
               !c[0].net->findObject(leaverObject) && !c[2].net->findObject(leaverObject);
    }, 8));
}

} // namespace
} // namespace iw::test
