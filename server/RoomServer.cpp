/*
 * Keeps the peers, rooms and networked objects of the game server and relays messages between the
 * members of a room. A packet enters through onPacket, passes the rate limit, the size limit and
 * the parser, and is handed by dispatch to the handler for its kind, which checks it fully before
 * changing anything shared, except that state applies its entries one by one. Most changes are
 * relayed at once, but object states are only stored and marked dirty, and go out from tick. Time
 * comes in as an argument, and output leaves through the Transport. Dropping a peer erases its
 * Peer, so a caller must not touch that reference afterwards.
 */
#include "RoomServer.h"

#include <algorithm>

namespace iw::server {

using wire::Channel;
using wire::Limits;
using wire::Msg;
using wire::Reader;
using wire::Refusal;
using wire::Writer;

RoomServer::RoomServer(Transport& transport, ServerConfig config)
    : _transport(transport), _config(std::move(config)) {}

std::vector<PeerId> RoomServer::peerIds() const {
    std::vector<PeerId> ids;
    for (auto& [id, p] : _peers) ids.push_back(id);
    return ids;
}

// Players are counted by room membership, so a peer that is connected but in no room adds to the
// peer total and not to the players.
std::string RoomServer::statsJson() const {
    std::size_t players = 0, objects = 0;
    for (auto& [id, room] : _rooms) {
        players += room.members.size();
        objects += room.objects.size();
    }
    return _stats.toJson(_peers.size(), _rooms.size(), players, objects);
}

// The limit is checked before the peer is added: with a limit of 8, the ninth connection from an
// address is disconnected. It never gets an entry in _peers, so packets that still arrive under
// its id are ignored by onPacket. Refused attempts count as connections too.
void RoomServer::onConnect(PeerId id, std::uint32_t address, double now) {
    _stats.add(Counter::Connections);
    const auto sameAddress = std::count_if(_peers.begin(), _peers.end(),
                                           [&](const auto& kv) { return kv.second.address == address; });
    if (sameAddress >= _config.maxPeersPerAddress) {
        _stats.add(Counter::PeersPerAddress);
        _transport.disconnect(id, wire::Cause::TooManyFromAddress);
        return;
    }
    Peer& p = _peers[id];
    p.id = id;
    p.address = address;
    p.connectedAt = now;
    p.refilledAt = now;
}

// The transport reports that the peer is gone, so unlike dropPeer this does not ask it to
// disconnect. The others in the room are told, the leaver is not.
void RoomServer::onDisconnect(PeerId id, wire::Cause cause) {
    auto it = _peers.find(id);
    if (it == _peers.end()) return; // already dropped by the server
    _stats.add(cause == wire::Cause::Timeout ? Counter::DisconnectTimeout : Counter::DisconnectLeft);
    leave(it->second, false);
    _peers.erase(it);
}

// The server ends the connection itself. The entry is erased before the transport is called, so if
// the transport then reports the disconnect through onDisconnect, it finds nothing and the peer is
// not counted or removed twice. The id is taken by value because callers pass p.id, which dies
// with the entry.
void RoomServer::dropPeer(PeerId id, wire::Cause cause) {
    auto it = _peers.find(id);
    if (it == _peers.end()) return;
    switch (cause) {
    case wire::Cause::Flooding: _stats.add(Counter::DisconnectFlooding); break;
    case wire::Cause::TooSlow: _stats.add(Counter::DisconnectTooSlow); break;
    case wire::Cause::ProtocolError: _stats.add(Counter::DisconnectProtocol); break;
    case wire::Cause::NoHello: _stats.add(Counter::DisconnectNoHello); break;
    default: break;
    }
    leave(it->second, false);
    _peers.erase(it);
    _transport.disconnect(id, cause);
}

// Returns whether the message may be handled; on false the peer may already be gone. Tokens grow
// with the time since the last message: at 50 a second, a gap of 0.1 s adds 5, capped at the
// burst. Each admitted message costs one.
bool RoomServer::admit(Peer& p, double now) {
    // A token bucket: a steady rate with some burst; a peer that keeps flooding is dropped.
    p.tokens = std::min(Limits::messageBurst, p.tokens + (now - p.refilledAt) * Limits::messagesPerSecond);
    p.refilledAt = now;
    if (p.tokens >= 1.0) {
        p.tokens -= 1.0;
        p.droppedInARow = 0;
        return true;
    }
    _stats.add(Counter::RateLimited);
    // One admitted message sets the run back to 0, so only unbroken refusals count. With a burst
    // of 100, the 401st in a row drops the peer.
    if (++p.droppedInARow > 4 * Limits::messageBurst) dropPeer(p.id, wire::Cause::Flooding);
    return false;
}

void RoomServer::onPacket(PeerId id, Channel channel, const void* data, std::size_t size, double now) {
    auto it = _peers.find(id);
    if (it == _peers.end()) return;
    Peer& p = it->second;
    _stats.add(Counter::PacketsIn);
    _stats.add(Counter::BytesIn, size);
    // Admission comes before the size check and the parser, so refused messages cost no decoding,
    // while oversized and malformed ones still use up a token.
    if (!admit(p, now)) return;
    if (size > Limits::maxPacketBytes) {
        _stats.add(Counter::OversizePackets);
        malformed(p);
        return;
    }
    wire::Message m;
    if (!m.parse(data, size)) {
        malformed(p);
        return;
    }
    dispatch(p, m, channel);
}

// Unlike droppedInARow, this count is not reset by a good message, so errors add up over the whole
// connection. The peer may be erased here, which is why the handlers return straight after calling
// it.
void RoomServer::malformed(Peer& p) {
    _stats.add(Counter::Malformed);
    if (++p.malformed >= Limits::malformedBeforeDisconnect) dropPeer(p.id, wire::Cause::ProtocolError);
}

// For requests that are well formed but not allowed now. They do not count towards the malformed
// limit. The reply names the kind of message refused, and detail carries the object id where one
// is concerned.
void RoomServer::refuse(Peer& p, Refusal why, Msg about, std::uint32_t detail) {
    Writer w(Msg::Refused, 3);
    w.pk().pack_uint8(static_cast<std::uint8_t>(why));
    w.pk().pack_uint8(static_cast<std::uint8_t>(about));
    w.pk().pack_uint32(detail);
    sendTo(p.id, w);
}

void RoomServer::dispatch(Peer& p, const wire::Message& m, Channel channel) {
    Reader r(m.root());
    std::uint32_t kind = 0;
    // The first element is the message kind, already known from m.kind(). Reading it moves the
    // reader on, so each handler starts at its own first field.
    r.u32(kind);
    if (!p.greeted && m.kind() != Msg::Hello) {
        _stats.add(Counter::BeforeHello);
        malformed(p);
        return;
    }
    // Streams travel unreliably; everything else must come on the reliable channel.
    if ((m.kind() == Msg::State) != (channel == Channel::Stream)) return malformed(p);
    switch (m.kind()) {
    case Msg::Hello: return hello(p, r);
    case Msg::JoinRandom: return r.atEnd() ? joinRandom(p) : malformed(p);
    case Msg::CreateRoom: return createRoom(p, r);
    case Msg::LeaveRoom:
        if (!roomOf(p)) {
            _stats.add(Counter::NotInRoom);
            return refuse(p, Refusal::NotInRoom, Msg::LeaveRoom);
        }
        return leave(p, true);
    case Msg::CloseRoom: return closeRoom(p);
    case Msg::SetNickname: return setNickname(p, r);
    case Msg::SetPlayerProps: return setPlayerProps(p, r);
    case Msg::SetRoomProps: return setRoomProps(p, r);
    case Msg::Instantiate: return instantiate(p, r);
    case Msg::Destroy: return destroy(p, r);
    case Msg::State: return state(p, r);
    case Msg::Call: return call(p, r);
    default: return malformed(p);
    }
}

// Accepted once per connection; a second Hello is malformed. Until it succeeds, dispatch lets
// nothing else through, and tick drops the peer when helloSeconds have passed.
void RoomServer::hello(Peer& p, Reader& r) {
    std::uint32_t protocol = 0;
    std::string gameVersion, nickname;
    if (p.greeted || !r.u32(protocol) || !r.str(gameVersion, Limits::maxKeyBytes) ||
        !r.str(nickname, Limits::maxNicknameBytes) || !r.atEnd())
        return malformed(p);
    if (protocol != wire::kProtocolVersion || gameVersion != _config.gameVersion) {
        _stats.add(Counter::VersionMismatch);
        // The id is copied because erasing the peer destroys p. A plain erase is enough, since a
        // peer that has not been greeted cannot have entered a room and has nothing to leave.
        const PeerId id = p.id;
        _peers.erase(id);
        _transport.disconnect(id, wire::Cause::VersionMismatch);
        return;
    }
    p.greeted = true;
    p.nickname = nickname;
    Writer w(Msg::Welcome, 2);
    w.pk().pack_uint32(p.id);
    w.pk().pack_uint32(wire::kProtocolVersion);
    sendTo(p.id, w);
}

// Looks the room up by id each time, so no pointer to a room is kept in the peer. Null means the
// peer is in no room.
RoomServer::Room* RoomServer::roomOf(const Peer& p) {
    auto it = _rooms.find(p.room);
    return it == _rooms.end() ? nullptr : &it->second;
}

void RoomServer::joinRandom(Peer& p) {
    if (roomOf(p)) {
        _stats.add(Counter::AlreadyInRoom);
        return refuse(p, Refusal::AlreadyInRoom, Msg::JoinRandom);
    }
    // The fullest open room with a seat; among equals the oldest.
    Room* best = nullptr;
    for (auto& [id, room] : _rooms) {
        const auto n = room.members.size();
        if (!room.open || n >= static_cast<std::size_t>(room.maxPlayers)) continue;
        // The strict comparison keeps the first of equally full rooms. With 2, 3 and 3 members of
        // 4 seats each, the second room is chosen.
        if (!best || n > best->members.size()) best = &room;
    }
    if (!best) {
        _stats.add(Counter::NoOpenRoom);
        Writer w(Msg::JoinRandomFailed, 1);
        w.pk().pack_uint8(static_cast<std::uint8_t>(Refusal::NoOpenRoom));
        return sendTo(p.id, w);
    }
    join(p, *best);
}

void RoomServer::createRoom(Peer& p, Reader& r) {
    std::uint32_t limit = 0;
    bool cleanup = true;
    if (!r.u32(limit) || !r.boolean(cleanup) || !r.atEnd()) return malformed(p);
    // Failures of a well-formed request are answered with CreateFailed rather than the general
    // Refused, so the client can tell which request failed.
    auto fail = [&](Refusal why, Counter c) {
        _stats.add(c);
        Writer w(Msg::CreateFailed, 1);
        w.pk().pack_uint8(static_cast<std::uint8_t>(why));
        sendTo(p.id, w);
    };
    if (roomOf(p)) return fail(Refusal::AlreadyInRoom, Counter::AlreadyInRoom);
    if (limit < 1 || limit > static_cast<std::uint32_t>(Limits::maxPlayersPerRoom))
        return fail(Refusal::BadRoomLimit, Counter::PlayersPerRoom);
    if (_rooms.size() >= static_cast<std::size_t>(_config.maxRooms))
        return fail(Refusal::TooManyRooms, Counter::RoomsPerServer);
    const std::uint32_t id = _nextRoomId++;
    Room& room = _rooms[id];
    room.id = id;
    room.name = "room-" + std::to_string(id);
    room.maxPlayers = static_cast<int>(limit);
    room.cleanup = cleanup;
    _stats.add(Counter::RoomsCreated);
    join(p, room);
}

// The newcomer first gets Joined with the room's properties, then one PlayerInfo for each member,
// then the objects. Callers must have checked that the peer is in no room and that there is a
// seat.
void RoomServer::join(Peer& p, Room& room) {
    _stats.add(Counter::Joins);
    p.room = room.id;
    {
        Writer w(Msg::Joined, 6);
        w.pk().pack_uint32(room.id);
        w.pk().pack(room.name);
        w.pk().pack_uint8(static_cast<std::uint8_t>(room.maxPlayers));
        w.pk().pack(room.open);
        w.pk().pack_uint32(p.id);
        wire::packProps(w.pk(), room.props);
        sendTo(p.id, w);
    }
    Writer entered(Msg::PlayerEntered, 3);
    entered.pk().pack_uint32(p.id);
    entered.pk().pack(p.nickname);
    wire::packProps(entered.pk(), p.props);
    // The newcomer is added to the members only after this loop, so it is not introduced to
    // itself. In a room of two, it gets two PlayerInfo messages and each of the two gets one
    // PlayerEntered.
    for (PeerId other : room.members) {
        const Peer& o = _peers.at(other);
        Writer w(Msg::PlayerInfo, 3);
        w.pk().pack_uint32(o.id);
        w.pk().pack(o.nickname);
        wire::packProps(w.pk(), o.props);
        sendTo(p.id, w);
        sendTo(other, entered);
    }
    // Request id 0 marks an object the receiver did not ask for. The message includes the last
    // stored state, so the newcomer need not wait for the owner's next one.
    for (auto& [id, o] : room.objects) sendTo(p.id, instantiated(o, 0));
    room.members.push_back(p.id);
}

// Does nothing for a peer in no room, so the disconnect paths may call it without checking.
// tellLeaver is true only when the peer asked to leave and can still be answered.
void RoomServer::leave(Peer& p, bool tellLeaver) {
    Room* room = roomOf(p);
    if (!room) return;
    _stats.add(Counter::Leaves);
    std::erase(room->members, p.id);
    p.room = 0;
    // The whole quota is given back, including for objects that stay behind without an owner.
    p.objectCount = 0;
    for (auto it = room->objects.begin(); it != room->objects.end();) {
        if (it->second.owner != p.id) {
            ++it;
            continue;
        }
        if (!room->cleanup) {
            it->second.owner = 0; // stays for the others; nobody may write it any more
            ++it;
            continue;
        }
        // The message is built before the erase, which invalidates the iterator it reads the id
        // from.
        Writer w(Msg::Destroyed, 1);
        w.pk().pack_uint32(it->first);
        sendToOthers(*room, p.id, w);
        _stats.add(Counter::ObjectsDestroyed);
        it = room->objects.erase(it);
    }
    Writer left(Msg::PlayerLeft, 1);
    left.pk().pack_uint32(p.id);
    sendToOthers(*room, p.id, left);
    if (tellLeaver) sendTo(p.id, Writer(Msg::Left, 0));
    // Must come last, because it destroys the room that the pointer refers to. Objects left behind
    // without cleanup go with it.
    if (room->members.empty()) _rooms.erase(room->id);
}

// Closing only keeps joinRandom from choosing the room; the members stay and play on. The sender
// is told as well, unlike with most relayed changes.
void RoomServer::closeRoom(Peer& p) {
    Room* room = roomOf(p);
    if (!room) {
        _stats.add(Counter::NotInRoom);
        return refuse(p, Refusal::NotInRoom, Msg::CloseRoom);
    }
    room->open = false;
    Writer w(Msg::RoomClosed, 0);
    for (PeerId m : room->members) sendTo(m, w);
}

void RoomServer::setNickname(Peer& p, Reader& r) {
    std::string name;
    if (!r.str(name, Limits::maxNicknameBytes) || !r.atEnd()) {
        _stats.add(Counter::BadProperty);
        return malformed(p);
    }
    p.nickname = name;
    if (Room* room = roomOf(p)) {
        Writer w(Msg::Nickname, 2);
        w.pk().pack_uint32(p.id);
        w.pk().pack(name);
        sendToOthers(*room, p.id, w);
    }
}

// Applies the changes to a copy and replaces the original only if both limits hold, so a refused
// change leaves the properties as they were. A null value removes its key: {a:1, b:2} with
// {a:null, c:3} becomes {b:2, c:3}. Removing a key that is not there does no harm.
bool RoomServer::mergeProps(wire::Props& into, const wire::Props& delta) {
    wire::Props merged = into;
    for (auto& [k, v] : delta) {
        if (std::holds_alternative<std::monostate>(v)) merged.erase(k);
        else merged[k] = v;
    }
    if (merged.size() > Limits::maxProperties) return false;
    // The limit is on the encoded size, so the merged set is packed once just to measure it.
    msgpack::sbuffer encoded;
    wire::Packer pk(encoded);
    wire::packProps(pk, merged);
    if (encoded.size() > Limits::maxPropertyBytes) return false;
    into = std::move(merged);
    return true;
}

void RoomServer::setPlayerProps(Peer& p, Reader& r) {
    wire::Props delta;
    if (!r.props(delta) || !r.atEnd()) {
        _stats.add(Counter::BadProperty);
        return malformed(p);
    }
    if (!mergeProps(p.props, delta)) {
        _stats.add(Counter::BadProperty);
        return refuse(p, Refusal::BadProperty, Msg::SetPlayerProps);
    }
    if (Room* room = roomOf(p)) {
        Writer w(Msg::PlayerProps, 2);
        w.pk().pack_uint32(p.id);
        // The change is relayed rather than the merged set, nulls included, so that the others can
        // see which keys were removed.
        wire::packProps(w.pk(), delta);
        sendToOthers(*room, p.id, w);
    }
}

void RoomServer::setRoomProps(Peer& p, Reader& r) {
    wire::Props delta;
    if (!r.props(delta) || !r.atEnd()) {
        _stats.add(Counter::BadProperty);
        return malformed(p);
    }
    Room* room = roomOf(p);
    if (!room) {
        _stats.add(Counter::NotInRoom);
        return refuse(p, Refusal::NotInRoom, Msg::SetRoomProps);
    }
    if (!mergeProps(room->props, delta)) {
        _stats.add(Counter::BadProperty);
        return refuse(p, Refusal::BadProperty, Msg::SetRoomProps);
    }
    Writer w(Msg::RoomProps, 1);
    wire::packProps(w.pk(), delta);
    sendToOthers(*room, p.id, w);
}

// Describes one object with its last stored state, which is empty until the owner has streamed
// one. The request id is that of the creator's request, or 0 for everybody else.
Writer RoomServer::instantiated(const Object& o, std::uint32_t requestId) const {
    Writer w(Msg::Instantiated, 7);
    w.pk().pack_uint32(requestId);
    w.pk().pack_uint32(o.id);
    w.pk().pack_uint32(o.owner);
    w.pk().pack(o.templatePath);
    wire::packVec3(w.pk(), o.position);
    w.pk().pack_array(4);
    for (float f : o.rotation) w.pk().pack_float(f);
    w.pk().pack_bin(static_cast<std::uint32_t>(o.state.size()));
    w.pk().pack_bin_body(o.state.data(), static_cast<std::uint32_t>(o.state.size()));
    return w;
}

// Nothing is stored until the message, the room and the quota have all been checked, so a failed
// request uses up neither an object id nor a place in the quota.
void RoomServer::instantiate(Peer& p, Reader& r) {
    std::uint32_t requestId = 0;
    Object o;
    if (!r.u32(requestId) || !r.str(o.templatePath, Limits::maxTemplateBytes) || o.templatePath.empty() ||
        !r.vec3(o.position) || !r.quat(o.rotation.data()) || !r.atEnd())
        return malformed(p);
    auto fail = [&](Refusal why) {
        Writer w(Msg::InstantiateFailed, 2);
        w.pk().pack_uint32(requestId);
        w.pk().pack_uint8(static_cast<std::uint8_t>(why));
        sendTo(p.id, w);
    };
    Room* room = roomOf(p);
    if (!room) {
        _stats.add(Counter::NotInRoom);
        return fail(Refusal::NotInRoom);
    }
    if (p.objectCount >= Limits::maxObjectsPerPlayer) {
        _stats.add(Counter::ObjectsPerPlayer);
        return fail(Refusal::TooManyObjects);
    }
    o.id = _nextObjectId++;
    o.owner = p.id;
    ++p.objectCount;
    _stats.add(Counter::ObjectsCreated);
    // The object is moved into the room, so the messages below are built from the stored one. Only
    // the creator's copy carries the request id.
    const Object& stored = room->objects[o.id] = std::move(o);
    sendTo(p.id, instantiated(stored, requestId));
    sendToOthers(*room, p.id, instantiated(stored, 0));
}

void RoomServer::destroy(Peer& p, Reader& r) {
    std::uint32_t id = 0;
    if (!r.u32(id) || !r.atEnd()) return malformed(p);
    Room* room = roomOf(p);
    // The empty iterator only gives both branches one type. It is not compared with anything,
    // because the test below looks at the missing room first.
    auto it = room ? room->objects.find(id) : decltype(room->objects.end()){};
    if (!room || it == room->objects.end()) {
        _stats.add(Counter::UnknownObject);
        return refuse(p, Refusal::NoSuchObject, Msg::Destroy, id);
    }
    if (it->second.owner != p.id) {
        _stats.add(Counter::NonOwnerDestroy);
        return refuse(p, Refusal::NotOwner, Msg::Destroy, id);
    }
    room->objects.erase(it);
    --p.objectCount;
    _stats.add(Counter::ObjectsDestroyed);
    Writer w(Msg::Destroyed, 1);
    w.pk().pack_uint32(id);
    sendToOthers(*room, p.id, w);
}

// Stores the newest bytes of each object and sends nothing itself. If two states for an object
// arrive between two ticks, only the second goes out. Having no room is counted but not answered,
// unlike in the reliable handlers.
void RoomServer::state(Peer& p, Reader& r) {
    Reader entries(msgpack::object{});
    if (!r.array(entries) || !r.atEnd()) return malformed(p);
    Room* room = roomOf(p);
    if (!room) {
        _stats.add(Counter::NotInRoom);
        return;
    }
    while (entries.remaining() > 0) {
        Reader e(msgpack::object{});
        std::uint32_t id = 0;
        const char* data = nullptr;
        std::uint32_t size = 0;
        // Entries before a malformed one have already been stored and stay so; the rest of the
        // packet is given up.
        if (!entries.array(e) || !e.u32(id) || !e.bin(data, size, Limits::maxStateBytes) || !e.atEnd())
            return malformed(p);
        auto it = room->objects.find(id);
        if (it == room->objects.end()) {
            _stats.add(Counter::UnknownObject);
            continue;
        }
        if (it->second.owner != p.id) {
            // Never relayed: only the owner's stream reaches the others.
            _stats.add(Counter::NonOwnerStream);
            continue;
        }
        _stats.add(Counter::StatesIn);
        it->second.state.assign(data, data + size);
        it->second.dirty = true;
    }
}

// Relays a remote call to the others in the room if the method is known, the sender owns the
// object and the arguments fit the method's declared types. The server does not run it.
void RoomServer::call(Peer& p, Reader& r) {
    std::uint32_t id = 0;
    std::string method;
    Reader args(msgpack::object{});
    if (!r.u32(id) || !r.str(method, Limits::maxKeyBytes) || !r.array(args) || !r.atEnd()) return malformed(p);
    Room* room = roomOf(p);
    if (!room) {
        _stats.add(Counter::NotInRoom);
        return refuse(p, Refusal::NotInRoom, Msg::Call, id);
    }
    const wire::RemoteCall* known = wire::findRemoteCall(method);
    if (!known) {
        _stats.add(Counter::UnknownCall);
        return refuse(p, Refusal::UnknownCall, Msg::Call, id);
    }
    auto it = room->objects.find(id);
    if (it == room->objects.end()) {
        _stats.add(Counter::UnknownObject);
        return refuse(p, Refusal::NoSuchObject, Msg::Call, id);
    }
    if (it->second.owner != p.id) {
        _stats.add(Counter::NonOwnerCall);
        return refuse(p, Refusal::NotOwner, Msg::Call, id);
    }
    // The number of arguments is compared first, and the loop stops at the first one that cannot
    // be read or has the wrong type.
    bool typed = args.size() == known->args.size();
    std::vector<wire::Value> values(known->args.size());
    for (std::size_t i = 0; typed && i < known->args.size(); ++i) {
        const msgpack::object* o = nullptr;
        typed = args.object(o) && wire::readValue(*o, values[i], true) && wire::valueHasType(values[i], known->args[i]);
    }
    if (!typed) {
        _stats.add(Counter::BadArguments);
        return refuse(p, Refusal::BadArguments, Msg::Call, id);
    }
    Writer w(Msg::Called, 4);
    w.pk().pack_uint32(id);
    w.pk().pack_uint32(p.id);
    w.pk().pack(method);
    // The arguments are packed again from the checked values instead of copying the sender's
    // bytes.
    w.pk().pack_array(static_cast<std::uint32_t>(values.size()));
    for (const wire::Value& v : values) wire::packValue(w.pk(), v);
    _stats.add(Counter::CallsRelayed);
    sendToOthers(*room, p.id, w);
}

void RoomServer::sendTo(PeerId peer, const Writer& w, Channel channel) {
    _stats.add(Counter::PacketsOut);
    _stats.add(Counter::BytesOut, w.size());
    _transport.send(peer, channel, w.data(), w.size());
}

void RoomServer::sendToOthers(const Room& room, PeerId except, const Writer& w) {
    for (PeerId m : room.members)
        if (m != except) sendTo(m, w);
}

// Drops peers that have not said hello in time, then sends the states gathered since the last
// tick. The tick number goes into each States packet.
void RoomServer::tick(double now) {
    ++_tick;
    // The ids are gathered first because dropPeer erases from _peers, which must not happen while
    // the loop walks it.
    std::vector<PeerId> late;
    for (auto& [id, p] : _peers)
        if (!p.greeted && now - p.connectedAt > _config.helloSeconds) late.push_back(id);
    for (PeerId id : late) dropPeer(id, wire::Cause::NoHello);
    // With refreshTicks at 20, ticks 20, 40 and so on resend every non-empty state. The stream is
    // unreliable, so without this a lost last state of an object that has come to rest would stay
    // lost. A value of 0 or less turns it off.
    const bool refresh = _config.refreshTicks > 0 && _tick % static_cast<std::uint64_t>(_config.refreshTicks) == 0;
    for (auto& [id, room] : _rooms) sendStates(room, refresh);
}

void RoomServer::sendStates(Room& room, bool refresh) {
    // Each state is encoded once as an [id, bytes] item; every recipient gets one packet with the
    // items of the objects it does not own.
    struct Item {
        PeerId owner;
        // Offsets and not pointers, because the buffer may move as it grows.
        std::size_t offset, size;
    };
    std::vector<Item> items;
    msgpack::sbuffer encoded;
    wire::Packer pk(encoded);
    for (auto& [id, o] : room.objects) {
        if (o.state.empty() || !(o.dirty || refresh)) continue;
        const std::size_t start = encoded.size();
        pk.pack_array(2);
        pk.pack_uint32(id);
        pk.pack_bin(static_cast<std::uint32_t>(o.state.size()));
        pk.pack_bin_body(o.state.data(), static_cast<std::uint32_t>(o.state.size()));
        items.push_back({o.owner, start, encoded.size() - start});
        o.dirty = false;
    }
    if (items.empty()) return;
    for (PeerId member : room.members) {
        std::size_t first = 0;
        while (first < items.size()) {
            // As many items as fit one datagram and one container.
            std::vector<const Item*> chosen;
            std::size_t bytes = 16;
            // The index is not advanced on a break, so the item that did not fit opens the next
            // packet.
            for (; first < items.size() && chosen.size() < Limits::maxContainerItems; ++first) {
                const Item& it = items[first];
                if (it.owner == member) continue;
                // An item too big for the limit still goes out, alone. With a limit of 1200 and
                // items of 700, 600 and 1500 bytes, 16 + 700 + 600 is over, so the first packet
                // holds one item; 16 + 600 + 1500 is over as well, so the second holds one, and
                // the third carries the 1500 by itself.
                if (!chosen.empty() && bytes + it.size > Limits::maxStatesPacketBytes) break;
                chosen.push_back(&it);
                bytes += it.size;
            }
            // Happens when the items left all belong to this member. The index has then reached
            // the end, so the loop stops without sending an empty packet.
            if (chosen.empty()) continue;
            Writer w(Msg::States, 2);
            w.pk().pack_uint64(_tick);
            w.pk().pack_array(static_cast<std::uint32_t>(chosen.size()));
            for (const Item* it : chosen) w.raw(encoded.data() + it->offset, it->size);
            _stats.add(Counter::StatePacketsOut);
            sendTo(member, w, Channel::Stream);
        }
    }
}

} // namespace iw::server
