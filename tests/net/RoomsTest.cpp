// Several real clients against a real ironwake-server on a free loopback port: rooms, properties,
// networked objects, streams, remote calls, and every refusal counted by the server.
#include "net/NetTestSupport.h"

namespace iw::test {
namespace {

using Clients = std::vector<std::unique_ptr<TestClient>>;

// Each test gets its own server process, world and clients, so counters start from nothing and
// rooms left by one test cannot seat another's players.
class Rooms : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()); }
    void TearDown() override {
        if (HasFailure()) std::cerr << "server stats: " << server.stats().dump() << "\n";
    }

    // The list holds pointers, so the returned reference stays valid as more clients are added.
    // Waits for the welcome so that callers can ask for a room straight away.
    TestClient& add(const std::string& nick = "") {
        clients.push_back(std::make_unique<TestClient>(nick));
        TestClient& c = *clients.back();
        c.connect(server.port());
        EXPECT_TRUE(pump([&] { return c.net->isConnectedAndReady(); })) << "no welcome";
        return c;
    }
    bool pump(const std::function<bool()>& done, double seconds = 5.0) {
        // Built anew for each pump, so clients added since the last one are serviced too; leaving
        // one out would hold back its answers and callbacks.
        std::vector<TestClient*> all;
        for (auto& c : clients) all.push_back(c.get());
        std::vector<RawClient*> r;
        for (auto& x : raws) r.push_back(x.get());
        return pumpUntil(world, all, done, seconds, r);
    }
    /// Join random; create a room of `limit` when none has a seat.
    void enter(TestClient& c, int limit = 10) {
        // A client may have failed before, so only a failure beyond the old count ends the wait.
        const int failed = c.rec.count("join random failed");
        ASSERT_TRUE(c.net->joinRandomRoom());
        ASSERT_TRUE(pump([&] { return c.net->inRoom() || c.rec.count("join random failed") > failed; }));
        if (!c.net->inRoom()) {
            ASSERT_TRUE(c.net->createRoom({limit, true}));
            ASSERT_TRUE(pump([&] { return c.net->inRoom(); }));
        }
    }
    // The order is fixed: the connection must be up before the hello can be sent, and the player
    // id comes in answer to it.
    RawClient& raw() {
        raws.push_back(std::make_unique<RawClient>());
        RawClient& r = *raws.back();
        r.connect(server.port());
        pump([&] { return r.connected; });
        r.hello();
        pump([&] { return r.playerId != 0; });
        return r;
    }
    /// Waits until the server's stats show `name` at `n` or more.
    bool counted(const std::string& name, std::uint64_t n = 1) {
        // The server writes its stats in its own time, so the file is read again each round. n is
        // a lower bound, as other steps may raise the same counter.
        return pump([&] { return server.counter(name) >= n; }, 3.0);
    }

    // Declared first and so destroyed last: the clients go while the world holding their objects
    // still exists.
    NetWorld world;
    ServerProcess server;
    Clients clients;
    std::vector<std::unique_ptr<RawClient>> raws;
};

// With a limit of 10, client 0 opens the room, clients 1 to 9 fill it and client 10 has to open a
// second one.
TEST_F(Rooms, JoinRandomFillsTheFullestRoomToItsLimitThenANewOneOpens) {
    std::vector<TestClient*> c;
    for (int i = 0; i < 11; ++i) c.push_back(&add("p" + std::to_string(i)));
    enter(*c[0], 10);
    EXPECT_TRUE(c[0]->rec.has("join random failed"));
    const std::string first = c[0]->net->currentRoom()->name;
    for (int i = 1; i < 10; ++i) {
        enter(*c[i]);
        EXPECT_EQ(c[i]->net->currentRoom()->name, first) << i;
        EXPECT_FALSE(c[i]->rec.has("join random failed")) << i;
    }
    ASSERT_TRUE(pump([&] { return c[0]->net->currentRoom()->playerCount == 10; }));
    EXPECT_EQ(c[9]->net->players().size(), 10u);
    // One's own arrival is not reported, so ten players give nine events.
    EXPECT_EQ(c[0]->rec.count("entered"), 9);

    // The eleventh finds no seat and opens another room; the next one joins the fuller one.
    enter(*c[10], 10);
    EXPECT_TRUE(c[10]->rec.has("join random failed"));
    EXPECT_NE(c[10]->net->currentRoom()->name, first);
    TestClient& late = add("late");
    c[3]->net->leaveRoom();
    // Client 0 seeing 9 proves the server has freed the seat before the late client asks. The
    // choice is then between a room with 9 players and one with 1.
    ASSERT_TRUE(pump([&] { return c[0]->net->currentRoom()->playerCount == 9; }));
    enter(late);
    EXPECT_EQ(late.net->currentRoom()->name, first);
}

TEST_F(Rooms, AClosedRoomTakesNobodyAndBadLimitsAreRefused) {
    TestClient& a = add();
    TestClient& b = add();
    enter(a, 10);
    ASSERT_TRUE(a.net->closeRoom());
    // Read without a pump in between: the closing client shows the change at once.
    EXPECT_FALSE(a.net->currentRoom()->open);
    ASSERT_TRUE(b.net->joinRandomRoom());
    ASSERT_TRUE(pump([&] { return b.rec.has("join random failed"); }));
    EXPECT_FALSE(b.net->inRoom());
    EXPECT_TRUE(counted("noOpenRoom"));

    // The game client turns a bad limit down itself, as the last check shows, so it takes the raw
    // client to test the server. 11 is the first value above the accepted 10.
    RawClient& r = raw();
    for (std::uint32_t limit : {0u, 11u, 200u}) {
        wire::Writer w(wire::Msg::CreateRoom, 2);
        w.pk().pack_uint32(limit);
        w.pk().pack(true);
        r.send(w);
    }
    // Waiting for all three refusals first gives the zero below a meaning; earlier it could just
    // be too soon.
    EXPECT_TRUE(counted("playersPerRoom", 3));
    EXPECT_EQ(r.count(wire::Msg::Joined), 0);
    EXPECT_FALSE(b.net->createRoom({11, true}));
}

TEST_F(Rooms, NicknamesAndPlayerAndRoomPropertiesReachTheRoom) {
    TestClient& a = add("Anne");
    TestClient& b = add("Bob");
    enter(a);
    // Set before b enters, so b has to learn them from what it gets on joining and not from a
    // change callback.
    ASSERT_TRUE(a.net->setPlayerProperties({{"player_flag", std::string("Ocean")}, {"player_emblema", 3}}));
    enter(b);
    ASSERT_EQ(b.net->players().size(), 2u);
    // The local player comes first in players(), so of the two, index 1 is the other one.
    const NetPlayer other = b.net->players()[1];
    EXPECT_EQ(other.nickname, "Anne");
    EXPECT_EQ(std::get<std::string>(other.properties.at("player_flag")), "Ocean");
    EXPECT_EQ(std::get<int>(other.properties.at("player_emblema")), 3);

    ASSERT_TRUE(b.net->setPlayerProperties({{"player_flag", std::string("Storm")}}));
    a.net->setNickname("Annie");
    ASSERT_TRUE(a.net->setRoomProperties({{"mode", std::string("arena")}}));
    ASSERT_TRUE(pump([&] {
        return a.rec.has("player props") && b.rec.has("room props") && b.net->players()[1].nickname == "Annie";
    }));
    EXPECT_EQ(std::get<std::string>(a.net->players()[1].properties.at("player_flag")), "Storm");
    EXPECT_EQ(std::get<std::string>(b.net->currentRoom()->properties.at("mode")), "arena");
    EXPECT_FALSE(a.net->setPlayerProperties({{"aim", Vector3(1, 2, 3)}}));
    NetProperties tooMany;
    for (int i = 0; i < 17; ++i) tooMany["k" + std::to_string(i)] = i;
    EXPECT_FALSE(a.net->setPlayerProperties(tooMany));
}

/// A stream of one int counter per update; mirrors record what they read.
struct Counter {
    int next = 0;
    std::vector<int> seen;
    bool wroteAsReader = false;
    // The handler keeps this, so the Counter must outlive the last pump that services the object.
    // One hook serves owner and mirror alike, and isWriting() picks the side.
    void hook(NetObject& o) {
        o.setStreamHandler([this](NetStream& s) {
            if (s.isWriting()) {
                s.sendNext(++next);
                s.sendNext(Vector3(1, 2, 3));
            } else {
                NetValue v = s.receiveNext();
                if (auto* i = std::get_if<int>(&v)) seen.push_back(*i);
            }
        });
    }
};

TEST_F(Rooms, StreamsReachTheOthersButNotTheSenderAndLeavingRemovesTheLeaversObjects) {
    TestClient& a = add();
    TestClient& b = add();
    TestClient& c = add();
    for (TestClient* x : {&a, &b, &c}) enter(*x);
    GameObject* buoy = a.net->instantiate("NetTest/Buoy", Vector3(5, 0, 7), Rotations::identity());
    ASSERT_NE(buoy, nullptr);
    NetObject* own = a.net->objectOf(buoy);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isMine());
    Counter writer, readerB, readerC;
    writer.hook(*own);
    // The object exists locally at once, but its id stays 0 until the server has assigned one, and
    // the others cannot be asked for it before that.
    ASSERT_TRUE(pump([&] { return own->viewId() != 0; }));
    const int id = own->viewId();
    ASSERT_TRUE(pump([&] { return b.net->findObject(id) && c.net->findObject(id); }));
    NetObject* mb = b.net->findObject(id);
    EXPECT_FALSE(mb->isMine());
    EXPECT_EQ(mb->ownerId(), a.net->localPlayer().id);
    ASSERT_NE(mb->gameObject(), nullptr);
    EXPECT_EQ(mb->gameObject()->transform()->position(), Vector3(5, 0, 7));
    readerB.hook(*mb);
    readerC.hook(*c.net->findObject(id));
    ASSERT_TRUE(pump([&] { return readerB.seen.size() >= 5 && readerC.seen.size() >= 5; }));
    // Updates may be lost but must not arrive late: 1, 2, 4 passes and 1, 3, 2 fails.
    EXPECT_TRUE(std::is_sorted(readerB.seen.begin(), readerB.seen.end()));
    // The owner's own handler only ever wrote.
    EXPECT_TRUE(writer.seen.empty());
    EXPECT_EQ(a.net->findObject(id), own);

    // A late joiner gets the object with its latest state at once.
    TestClient& d = add();
    enter(d);
    ASSERT_TRUE(pump([&] { return d.net->findObject(id) != nullptr; }));

    // Taken while mb is still valid, since the mirror is gone after its owner leaves. The Ref
    // turns false when the object is destroyed, where the plain pointer would dangle.
    GameObject* mirrorB = mb->gameObject();
    Ref<GameObject> mirrorRef(mirrorB);
    a.net->leaveRoom();
    ASSERT_TRUE(pump([&] { return !b.net->findObject(id) && !c.net->findObject(id) && !d.net->findObject(id); }));
    EXPECT_TRUE(b.rec.has("destroyed " + std::to_string(id)));
    EXPECT_TRUE(b.rec.has("player left"));
    // The scene object goes during a later frame, so this gives it time; the check below reports
    // the failure.
    pump([&] { return !mirrorRef; }, 1.0);
    EXPECT_FALSE(mirrorRef) << "the mirror's scene object stays";
}

TEST_F(Rooms, RemoteCallsFromTheListArriveAtTheOthersInOrderAndOthersAreRefused) {
    TestClient& a = add();
    TestClient& b = add();
    enter(a);
    enter(b);
    NetObject* own = a.net->objectOf(a.net->instantiate("NetTest/Buoy", Vector3(0), Rotations::identity()));
    ASSERT_TRUE(pump([&] { return own->viewId() != 0 && b.net->findObject(own->viewId()); }));
    std::vector<std::string> got;
    int selfCalls = 0;
    // Arguments are read by position: two vectors, then the text that shows the order of the
    // calls.
    ASSERT_TRUE(b.net->registerRemoteCall("remoteTorpedoShootEvent", [&](NetObject& o, const std::vector<NetValue>& args) {
        got.push_back(std::get<std::string>(args[2]) + "@" + std::to_string(o.viewId()));
        EXPECT_EQ(std::get<Vector3>(args[0]), Vector3(1, 2, 3));
    }));
    // Registered at the sender too, so an echo of its own call would be counted.
    a.net->registerRemoteCall("remoteTorpedoShootEvent", [&](NetObject&, const std::vector<NetValue>&) { ++selfCalls; });
    EXPECT_FALSE(b.net->registerRemoteCall("shutdownServer", [](NetObject&, const std::vector<NetValue>&) {}));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(a.net->rpc(*own, "remoteTorpedoShootEvent",
                               {Vector3(1, 2, 3), Vector3(4, 5, 6), std::string("T") + std::to_string(i)}));
    // Refused on the client already: wrong types, wrong count, unknown name, another's object.
    EXPECT_FALSE(a.net->rpc(*own, "remoteTorpedoShootEvent", {1, 2, std::string("x")}));
    EXPECT_FALSE(a.net->rpc(*own, "remoteShootGunEvent", {}));
    EXPECT_FALSE(a.net->rpc(*own, "explode", {}));
    EXPECT_FALSE(b.net->rpc(*b.net->findObject(own->viewId()), "remoteShootGunEvent", {1}));
    EXPECT_FALSE(b.net->destroy(*b.net->findObject(own->viewId())));
    const std::string at = "@" + std::to_string(own->viewId());
    ASSERT_TRUE(pump([&] { return got.size() == 5; }));
    EXPECT_EQ(got, (std::vector<std::string>{"T0" + at, "T1" + at, "T2" + at, "T3" + at, "T4" + at}));
    EXPECT_EQ(selfCalls, 0);
}

TEST_F(Rooms, EveryKindOfForgedWriteIsRefusedCountedAndNeverRelayed) {
    TestClient& a = add();
    TestClient& b = add();
    enter(a);
    enter(b);
    NetObject* own = a.net->objectOf(a.net->instantiate("NetTest/Buoy", Vector3(0), Rotations::identity()));
    ASSERT_TRUE(pump([&] { return own->viewId() != 0 && b.net->findObject(own->viewId()); }));
    const auto id = static_cast<std::uint32_t>(own->viewId());
    int calls = 0;
    std::vector<int> streamed;
    // b listens for the call and the stream, so anything relayed by mistake would show in calls or
    // streamed.
    b.net->registerRemoteCall("remoteShootGunEvent", [&](NetObject&, const std::vector<NetValue>&) { ++calls; });
    b.net->findObject(id)->setStreamHandler([&](NetStream& s) {
        NetValue v = s.receiveNext();
        if (auto* i = std::get_if<int>(&v)) streamed.push_back(*i);
    });

    RawClient& r = raw();
    // The forger joins the same room, so that it is ownership and not absence from the room that
    // gets its writes refused.
    r.send(wire::Writer(wire::Msg::JoinRandom, 0));
    ASSERT_TRUE(pump([&] { return r.count(wire::Msg::Joined) == 1; }));
    // A stream write, a remote call and a destroy of a's object.
    msgpack::sbuffer state;
    wire::Packer sp(state);
    sp.pack_array(1);
    sp.pack_int(666);
    wire::Writer stream(wire::Msg::State, 1);
    // A State message holds a list of entries, here one, and an entry is a pair of object id and
    // packed values. The values are packed on their own first because they travel as one binary
    // field.
    stream.pk().pack_array(1);
    stream.pk().pack_array(2);
    stream.pk().pack_uint32(id);
    stream.pk().pack_bin(static_cast<std::uint32_t>(state.size()));
    stream.pk().pack_bin_body(state.data(), static_cast<std::uint32_t>(state.size()));
    r.send(stream, wire::Channel::Stream);
    wire::Writer call(wire::Msg::Call, 3);
    call.pk().pack_uint32(id);
    call.pk().pack(std::string("remoteShootGunEvent"));
    // One integer is what this call takes, so only the ownership is wrong.
    call.pk().pack_array(1);
    call.pk().pack_int(1);
    r.send(call);
    wire::Writer destroy(wire::Msg::Destroy, 1);
    destroy.pk().pack_uint32(id);
    r.send(destroy);
    EXPECT_TRUE(counted("nonOwnerStream"));
    EXPECT_TRUE(counted("nonOwnerCall"));
    EXPECT_TRUE(counted("nonOwnerDestroy"));
    EXPECT_GE(r.count(wire::Msg::Refused), 2);

    // Its own object: a name outside the list and arguments of the wrong type.
    wire::Writer inst(wire::Msg::Instantiate, 4);
    // A non-zero request number, so that RawClient files the answer under ownObjects.
    inst.pk().pack_uint32(1);
    inst.pk().pack(std::string("NetTest/Buoy"));
    wire::packVec3(inst.pk(), {});
    inst.pk().pack_array(4);
    for (float f : {0.f, 0.f, 0.f, 1.f}) inst.pk().pack_float(f);
    r.send(inst);
    ASSERT_TRUE(pump([&] { return !r.ownObjects.empty(); }));
    // Calls on the forger's own object pass the ownership check, which leaves the name or the
    // arguments as the reason for refusal. args packs its own array.
    auto forged = [&](const std::string& method, std::function<void(wire::Packer&)> args) {
        wire::Writer w(wire::Msg::Call, 3);
        w.pk().pack_uint32(r.ownObjects[0]);
        w.pk().pack(method);
        args(w.pk());
        r.send(w);
    };
    forged("shutdownServer", [](wire::Packer& p) { p.pack_array(0); });
    forged("remoteShootGunEvent", [](wire::Packer& p) {
        p.pack_array(1);
        p.pack(std::string("one"));
    });
    forged("remoteShootGunEvent", [](wire::Packer& p) {
        p.pack_array(1);
        // 2^40 is an integer on the wire but does not fit the 32 bits of an Int argument.
        p.pack_int64(1ll << 40);
    });
    forged("remoteTorpedoShootEvent", [](wire::Packer& p) {
        p.pack_array(3);
        p.pack_array(2), p.pack_float(1), p.pack_float(2);
        wire::packVec3(p, {});
        p.pack(std::string("T"));
    });
    EXPECT_TRUE(counted("unknownCall"));
    EXPECT_TRUE(counted("badArguments", 3));
    // The condition is never true, so this runs for its full half second and gives a wrongly
    // relayed message time to arrive before its absence is checked.
    pump([] { return false; }, 0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(std::count(streamed.begin(), streamed.end(), 666), 0);
    EXPECT_TRUE(b.net->findObject(id) != nullptr);
    EXPECT_EQ(server.counter("callsRelayed"), 0u);
}

TEST_F(Rooms, AnotherGameVersionIsRefusedWithItsCauseAndNoServerIsUnreachable) {
    // Not made with add(), which expects a welcome.
    TestClient old;
    old.connect(server.port(), "0.9");
    ASSERT_TRUE(pumpUntil(world, {&old}, [&] { return old.rec.has("disconnected"); }));
    EXPECT_EQ(old.net->lastDisconnectCause(), NetDisconnectCause::VersionMismatch);
    EXPECT_FALSE(old.net->isConnected());
    EXPECT_TRUE(counted("versionMismatch"));

    // Starting and killing a second server yields a port number on which nothing listens any more.
    ServerProcess gone;
    const int port = gone.port();
    gone.stop(SIGKILL);
    TestClient lost;
    lost.connect(port, wire::kDefaultGameVersion, 1.0);
    ASSERT_TRUE(pumpUntil(world, {&lost}, [&] { return lost.rec.has("disconnected"); }, 5.0));
    EXPECT_EQ(lost.net->lastDisconnectCause(), NetDisconnectCause::ServerUnreachable);
    EXPECT_FALSE(lost.rec.has("connected"));
}

} // namespace
} // namespace iw::test
