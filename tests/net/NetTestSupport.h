/*
 * Runs the server in its own process and drives the clients from the calling thread. Clients move
 * on as they are serviced, so a test connects them to the server's port, issues calls, and then
 * lets pumpUntil service them and step the world until a condition holds. Results come back as
 * callback texts in Recorder, as message kinds and ids in RawClient, and as counters in the JSON
 * stats file the server writes. NetWorld redirects the process-wide content root while it lives,
 * so a test holds one at a time.
 */
#pragma once
// What the network tests share: a real ironwake-server started on a free loopback port, game
// clients (the ENet networking service) with a listener that records every callback, a raw wire
// client that sends what a well-behaved client never would, and a loop that pumps them all.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <enet/enet.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "backends/enet/EnetNetworkService.h"
#include "platform/network.h"
#include "support/TestWorld.h"
#include "wire/Wire.h"

#include "support/ChildProcess.h"

namespace iw::test {

/// ironwake-server as a child process. Port 0 picks a free port (read from its first line).
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> extra = {}, int port = 0) : _extra(std::move(extra)) {
        start(port);
    }
    ~ServerProcess() { stop(SIGKILL); }

    void start(int port) {
        _statsFile = _dir.str() + "/stats.json";
        std::vector<std::string> args = {std::string(IRONWAKE_BINARY_DIR) + "/server/ironwake-server", "--listen",
                                         "127.0.0.1:" + std::to_string(port), "--stats", _statsFile, "--log",
                                         _dir.str() + "/server.log"};
        args.insert(args.end(), _extra.begin(), _extra.end());
        int output = -1;
        _pid = startWithOutput(std::move(args), output);
        _port = readListeningPort(output);
    }
    /// Stops the server: SIGTERM lets it tell every client, SIGKILL does not.
    void stop(int signal = SIGTERM) {
        // A second stop does nothing, which lets the destructor run after a test has stopped the
        // server itself. The check also keeps -1 away from kill(), where it would signal every
        // process the user may signal.
        if (_pid <= 0) return;
        kill(_pid, signal);
        int status = 0;
        // Waiting reaps the child and makes sure it has gone before restart() asks for the same
        // port again.
        waitpid(_pid, &status, 0);
        _pid = -1;
    }
    void restart() {
        stop(SIGTERM);
        start(_port);
    }
    int port() const { return _port; }
    bool running() const { return _pid > 0 && _port > 0; }
    /// The stats file as JSON (null until the server wrote one).
    nlohmann::json stats() const {
        std::ifstream in(_statsFile);
        std::stringstream s;
        s << in.rdbuf();
        // With exceptions turned off, a file that is missing, empty or half written gives a
        // discarded value, for which is_object() is false.
        return nlohmann::json::parse(s.str(), nullptr, false);
    }
    // Gives 0 while there is no readable file and for a name that is not in it, so tests can poll
    // from the start. Indexing the local copy adds a null "counters" when the key is absent, and
    // contains() on null is false.
    std::uint64_t counter(const std::string& name) const {
        nlohmann::json s = stats();
        if (!s.is_object() || !s["counters"].contains(name)) return 0;
        return s["counters"][name].get<std::uint64_t>();
    }

private:
    // The destructor's body stops the server before this member goes, so the child does not write
    // into a directory already given up.
    TempDir _dir;
    std::vector<std::string> _extra;
    std::string _statsFile;
    pid_t _pid = -1;
    int _port = 0;
};

/// Every callback of the service, in order, as text; and the values the handlers saw.
class Recorder : public NetworkListener {
public:
    void onConnectedToMaster() override { add("connected"); }
    void onDisconnected(NetDisconnectCause c) override { add(std::string("disconnected ") + netDisconnectCauseName(c)); }
    void onJoinRandomFailed(int, const std::string& m) override { add("join random failed " + m); }
    void onCreateRoomFailed(int, const std::string& m) override { add("create failed " + m); }
    void onJoinedRoom() override { add("joined"); }
    void onLeftRoom() override { add("left"); }
    void onPlayerEnteredRoom(const NetPlayer& p) override { add("entered " + std::to_string(p.id)); }
    void onPlayerLeftRoom(const NetPlayer& p) override { add("player left " + std::to_string(p.id)); }
    void onPlayerPropertiesChanged(const NetPlayer& p, const NetProperties&) override {
        add("player props " + std::to_string(p.id));
    }
    void onRoomPropertiesChanged(const NetProperties&) override { add("room props"); }
    void onRoomClosed() override { add("room closed"); }
    void onObjectInstantiated(NetObject& o) override { add("instantiated " + std::to_string(o.viewId())); }
    void onObjectDestroyed(NetObject& o) override { add("destroyed " + std::to_string(o.viewId())); }
    void onRefused(const std::string& what) override { add("refused " + what); }

    // Compares from the start of the text: "left" does not match "player left 3", and "join random
    // failed" matches whatever message follows. A trailing number is not delimited, so "entered 1"
    // also matches "entered 12".
    bool has(const std::string& prefix) const {
        for (auto& e : events)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> events;

private:
    void add(std::string e) { events.push_back(std::move(e)); }
};

/// One game client: the ENet networking service and its recorder.
struct TestClient {
    explicit TestClient(const std::string& nickname = "") : net(makeEnetNetworkService()) {
        net->addListener(&rec);
        if (!nickname.empty()) net->setNickname(nickname);
    }
    // rec is declared after net and so is destroyed first; removing it here keeps the service from
    // holding a dead listener.
    ~TestClient() { net->removeListener(&rec); }
    // Version and settings have to be in place before net->connect(). The welcome comes later,
    // while the client is serviced, so true does not yet mean a usable connection.
    bool connect(int port, const std::string& version = wire::kDefaultGameVersion, double timeout = 3.0) {
        NetworkSettings s;
        s.port = port;
        s.connectTimeoutSeconds = timeout;
        net->setGameVersion(version);
        net->setSettings(s);
        return net->connect();
    }
    std::unique_ptr<NetworkService> net;
    Recorder rec;
};

/// A client that speaks the wire format directly, to send what the game client refuses to.
class RawClient {
public:
    bool connect(int port) {
        if (enet_initialize() != 0) return false;
        _host = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
        ENetAddress a;
        enet_address_set_host(&a, "127.0.0.1");
        a.port = static_cast<enet_uint16>(port);
        _peer = enet_host_connect(_host, &a, wire::kChannelCount, 0);
        return _peer != nullptr;
    }
    ~RawClient() {
        if (_host) enet_host_destroy(_host); // vanishes without a goodbye
    }
    void send(const void* data, std::size_t size, wire::Channel ch = wire::Channel::Reliable) {
        // Without the reliable flag ENet may lose the packet, but it still drops one that arrives
        // out of order.
        ENetPacket* p = enet_packet_create(data, size, ch == wire::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(_peer, static_cast<enet_uint8>(ch), p);
        enet_host_flush(_host);
    }
    void send(const wire::Writer& w, wire::Channel ch = wire::Channel::Reliable) { send(w.data(), w.size(), ch); }
    // Call it once connected is true, since ENet takes no packet for a peer that is not connected.
    // The 3 counts the fields after the kind.
    void hello(const std::string& version = wire::kDefaultGameVersion) {
        wire::Writer w(wire::Msg::Hello, 3);
        w.pk().pack_uint32(wire::kProtocolVersion);
        w.pk().pack(version);
        w.pk().pack(std::string("raw"));
        send(w);
    }
    void service() {
        ENetEvent ev;
        while (_host && enet_host_service(_host, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
                cause = ev.data;
            }
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                wire::Message m;
                if (m.parse(ev.packet->data, ev.packet->dataLength)) {
                    kinds.push_back(m.kind());
                    if (m.kind() == wire::Msg::Welcome || m.kind() == wire::Msg::Joined) {
                        wire::Reader r(m.root());
                        std::uint32_t k, v;
                        r.u32(k);
                        // In Welcome the player id follows the kind at once; in Joined a number, a
                        // text, another number and a flag come first and must be read to get past
                        // them. v then takes the id.
                        if (m.kind() == wire::Msg::Joined) {
                            std::string name;
                            std::uint32_t maxP;
                            bool open;
                            r.u32(v), r.str(name, 256), r.u32(maxP), r.boolean(open);
                        }
                        if (r.u32(v)) playerId = v;
                    }
                    if (m.kind() == wire::Msg::Instantiated) {
                        wire::Reader r(m.root());
                        std::uint32_t k, req, id;
                        // A non-zero second field picks out the answer to this client's own
                        // request; the id is kept for later writes.
                        if (r.u32(k) && r.u32(req) && r.u32(id) && req != 0) ownObjects.push_back(id);
                    }
                }
                // The receiver owns the packet, so it is destroyed even when it did not parse.
                enet_packet_destroy(ev.packet);
            }
        }
    }
    int count(wire::Msg k) const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), k)); }

    bool connected = false, disconnected = false;
    std::uint32_t cause = 0, playerId = 0;
    std::vector<wire::Msg> kinds;
    std::vector<std::uint32_t> ownObjects;

private:
    ENetHost* _host = nullptr;
    ENetPeer* _peer = nullptr;
};

/// Services every client (and steps the world, so destroyed objects really go) until `done` or
/// `seconds` of real time pass. Returns `done()`.
inline bool pumpUntil(TestWorld& world, std::vector<TestClient*> clients, const std::function<bool()>& done,
                      double seconds = 5.0, std::vector<RawClient*> raws = {}) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        for (TestClient* c : clients) c->net->service();
        for (RawClient* r : raws) r->service();
        world.frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Looks once more, because a condition on the stats file can come true during the last sleep.
    return done();
}

/// A test world whose content holds one small template, "NetTest/Buoy".
class NetWorld : public TestWorld {
public:
    NetWorld() {
        // An ofstream creates no directories. The unnamed streams close at the end of their
        // statements, so both files are complete before the root points at them.
        std::filesystem::create_directories(_content.path() / "templates/NetTest");
        std::ofstream(_content.path() / "templates/NetTest/Buoy.json") << R"({"name": "Buoy"})";
        std::ofstream(_content.path() / "project.json") << "{}";
        Resources::setContentRoot(_content.str());
    }
    // The root is process-wide; it goes back to the real content before _content is destroyed.
    ~NetWorld() { Resources::setContentRoot(IRONWAKE_CONTENT_DIR); }

private:
    TempDir _content;
};

} // namespace iw::test
