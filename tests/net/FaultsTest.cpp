// Faults: a client that vanishes is timed out and its objects go; a server restart reaches every
// client as a clean cause; the arena without a reachable server says why instead of waiting.
#include <array>

#include "net/NetTestSupport.h"

namespace iw::test {
namespace {

TEST(Faults, AKilledClientIsTimedOutAndItsObjectsAreRemovedForTheOthers) {
    NetWorld world;
    // The short timeout lets the removal further down arrive well within its six-second wait.
    ServerProcess server({"--timeout", "1"});
    ASSERT_TRUE(server.running());
    TestClient a;
    a.connect(server.port());
    ASSERT_TRUE(pumpUntil(world, {&a}, [&] { return a.net->isConnectedAndReady(); }));
    a.net->createRoom({10, true});
    // The room must exist before the fork, because the child sends its JoinRandom once and doesn't
    // retry.
    ASSERT_TRUE(pumpUntil(world, {&a}, [&] { return a.net->inRoom(); }));

    // The second client needs a process of its own so that SIGKILL can end it without any
    // destructor running, which means the server hears no goodbye. The child stays in its endless
    // loop and so never reaches the assertions or the teardown that belong to the parent.
    const pid_t child = fork();
    if (child == 0) {
        // Joins, creates an object, and keeps the connection alive until it is killed.
        RawClient r;
        r.connect(server.port());
        // Gives up after 500 rounds, at least one second of sleep, and goes on either way; a child
        // that failed to connect shows up as the parent's wait for a second player running out.
        for (int i = 0; i < 500 && !r.connected; ++i, usleep(2000)) r.service();
        r.hello();
        r.send(wire::Writer(wire::Msg::JoinRandom, 0));
        // The second Writer argument is the number of values packed after it: here the number 1,
        // the name, the position and the rotation, which is an array counting as one value.
        wire::Writer inst(wire::Msg::Instantiate, 4);
        inst.pk().pack_uint32(1);
        inst.pk().pack(std::string("NetTest/Buoy"));
        wire::packVec3(inst.pk(), {});
        inst.pk().pack_array(4);
        for (float f : {0.f, 0.f, 0.f, 1.f}) inst.pk().pack_float(f);
        r.send(inst);
        for (;;) {
            r.service();
            usleep(5000);
        }
    }
    // fork returns -1 on failure. Stopping here also keeps that -1 away from kill, where it would
    // address every process this user may signal.
    ASSERT_GT(child, 0);
    // Waits for the object as well as the player, so that "destroyed" later has something to refer
    // to.
    ASSERT_TRUE(pumpUntil(world, {&a}, [&] { return a.net->players().size() == 2 && a.rec.has("instantiated"); }));
    kill(child, SIGKILL);
    // Reaps the child so that no zombie is left behind.
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(pumpUntil(world, {&a}, [&] { return a.rec.has("player left") && a.rec.has("destroyed"); }, 6.0));
    EXPECT_EQ(a.net->players().size(), 1u);
    // Polled instead of read once, since the counter may become visible later than the events at
    // the client.
    EXPECT_TRUE(pumpUntil(world, {&a}, [&] { return server.counter("disconnectTimeout") == 1; }, 2.0));
    EXPECT_TRUE(a.net->isConnectedAndReady());
}

TEST(Faults, AServerRestartIsACleanDisconnectCauseForEveryClient) {
    NetWorld world;
    ServerProcess server;
    ASSERT_TRUE(server.running());
    std::array<TestClient, 3> c;
    std::vector<TestClient*> all{&c[0], &c[1], &c[2]};
    for (TestClient& x : c) x.connect(server.port());
    ASSERT_TRUE(pumpUntil(world, all, [&] {
        return std::all_of(c.begin(), c.end(), [](auto& x) { return x.net->isConnectedAndReady(); });
    }));
    // Creating and joining are staged so that the random join finds a room. c[2] joins none, which
    // covers a client that is connected but outside a room.
    c[0].net->createRoom({10, true});
    ASSERT_TRUE(pumpUntil(world, all, [&] { return c[0].net->inRoom(); }));
    c[1].net->joinRandomRoom();
    ASSERT_TRUE(pumpUntil(world, all, [&] { return c[1].net->inRoom(); }));

    server.restart();
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(pumpUntil(world, all, [&] {
        return std::all_of(c.begin(), c.end(), [](auto& x) { return x.rec.has("disconnected"); });
    }));
    for (TestClient& x : c) {
        EXPECT_EQ(x.net->lastDisconnectCause(), NetDisconnectCause::ServerShutdown);
        EXPECT_FALSE(x.net->inRoom());
        // Exactly one event each: a lost connection must not be reported twice.
        EXPECT_EQ(x.rec.count("disconnected"), 1);
    }
    EXPECT_TRUE(c[0].rec.has("left"));
    // The restarted server takes them back.
    for (TestClient& x : c) EXPECT_TRUE(x.net->connect());
    EXPECT_TRUE(pumpUntil(world, all, [&] {
        return std::all_of(c.begin(), c.end(), [](auto& x) { return x.net->isConnectedAndReady(); });
    }));
}

TEST(Faults, TheArenaWithoutAReachableServerEndsWithTheCause) {
    TempDir dir;
    // The inner scope ends the server but keeps its port number, which yields a port that nothing
    // listens on any more.
    int deadPort = 0;
    {
        ServerProcess gone;
        deadPort = gone.port();
    }
    // popen reads standard output only, so 2>&1 brings error messages into the same text.
    const std::string cmd = std::string(IRONWAKE_BINARY_DIR) + "/src/app/ironwake --headless --game arena --server " +
                            "127.0.0.1:" + std::to_string(deadPort) + " --data-dir " + dir.str() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The output is read to its end first, so the program can't block on a full pipe. pclose
    // returns a wait status, whose exit code has meaning only once WIFEXITED holds.
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4) << out;
    EXPECT_NE(out.find("cannot be reached (server_unreachable)"), std::string::npos) << out;
}

TEST(Faults, LimitsOfThePeerAndTheServerAreCounted) {
    NetWorld world;
    // One below what the test asks for: four connections against three allowed, two rooms against
    // one.
    ServerProcess server({"--max-peers-per-address", "3", "--max-rooms", "1"});
    ASSERT_TRUE(server.running());
    std::array<RawClient, 4> r;
    for (RawClient& x : r) x.connect(server.port());
    std::vector<RawClient*> raws{&r[0], &r[1], &r[2], &r[3]};
    // Raw clients are passed separately from the empty TestClient list, so they are the only ones
    // serviced here.
    auto pump = [&](const std::function<bool()>& done, double s = 3.0) { return pumpUntil(world, {}, done, s, raws); };
    ASSERT_TRUE(pump([&] { return r[3].disconnected; }));
    EXPECT_EQ(r[3].cause, static_cast<std::uint32_t>(wire::Cause::TooManyFromAddress));
    EXPECT_TRUE(pump([&] { return server.counter("peersPerAddress") == 1; }));
    for (int i = 0; i < 3; ++i) r[i].hello();
    ASSERT_TRUE(pump([&] { return r[0].playerId && r[1].playerId && r[2].playerId; }));

    // Rooms per server.
    for (int i = 0; i < 2; ++i) {
        wire::Writer w(wire::Msg::CreateRoom, 2);
        w.pk().pack_uint32(10);
        w.pk().pack(true);
        r[i].send(w);
    }
    // The refusal is expected at r[1], which relies on the request of r[0] being handled first.
    ASSERT_TRUE(pump([&] { return r[1].count(wire::Msg::CreateFailed) == 1; }));
    EXPECT_TRUE(pump([&] { return server.counter("roomsPerServer") == 1; }));

    // Messages per second: a burst far beyond the allowance is cut and counted.
    for (int i = 0; i < 400; ++i) r[1].send(wire::Writer(wire::Msg::LeaveRoom, 0));
    // More than half of the 400 must be cut, which leaves slack for those the allowance lets
    // through.
    EXPECT_TRUE(pump([&] { return server.counter("rateLimited") > 200; }));

    // Packet size, malformed msgpack, over-deep and over-long containers: counted, and a peer that
    // keeps at it is dropped.
    std::vector<std::string> bad = {std::string(5000, '\x90'), "\xc1", "\x91\x91\x91\x91\x91\x01",
                                    "\xdc\x01\x00", "\x93\x06\xa1", std::string("\x92\x06\xd9\xff") + std::string(255, 'a')};
    for (const std::string& b : bad) r[2].send(b.data(), b.size());
    // Every packet of the list has to count as malformed, the 5000-byte one too, although it also
    // appears under oversizePackets.
    EXPECT_TRUE(pump([&] { return server.counter("malformed") >= bad.size(); }));
    EXPECT_GE(server.counter("oversizePackets"), 1u);
    // Comes from the same peer as the list above, so the offences add up on one connection.
    for (int i = 0; i < 8; ++i) r[2].send("\xc1", 1);
    ASSERT_TRUE(pump([&] { return r[2].disconnected; }));
    EXPECT_EQ(r[2].cause, static_cast<std::uint32_t>(wire::Cause::ProtocolError));
}

} // namespace
} // namespace iw::test
