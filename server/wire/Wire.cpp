/*
 * Encodes messages as msgpack and decodes them again, turning malformed or oversized input into a
 * false. On the way out a Writer packs the array header and the kind, and the caller adds the
 * fields through its Packer. On the way in Message::parse unpacks and checks the frame, then a
 * Reader walks the items in order. A Reader that has failed once stays failed, so reads can be
 * chained and the result checked at the end. Readers point into the unpacked message and must not
 * outlive it.
 */
#include "wire/Wire.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace iw::wire {

const char* causeName(Cause c) {
    switch (c) {
    case Cause::None: return "none";
    case Cause::ClientLeft: return "client_left";
    case Cause::ServerShutdown: return "server_shutdown";
    case Cause::VersionMismatch: return "version_mismatch";
    case Cause::Timeout: return "timeout";
    case Cause::ProtocolError: return "protocol_error";
    case Cause::Flooding: return "flooding";
    case Cause::TooManyFromAddress: return "too_many_from_address";
    case Cause::ServerFull: return "server_full";
    case Cause::TooSlow: return "too_slow";
    case Cause::NoHello: return "no_hello";
    case Cause::ServerUnreachable: return "server_unreachable";
    }
    // Reached only when the enum holds a number outside its list, which a cast can produce.
    return "unknown";
}

// The single bound works because the causes run from 0 without gaps. 11 gives ServerUnreachable
// and 12 gives None, so a cause added after ServerUnreachable also reads as None until this bound
// moves.
Cause causeFromNumber(std::uint32_t n) {
    return n <= static_cast<std::uint32_t>(Cause::ServerUnreachable) ? static_cast<Cause>(n) : Cause::None;
}

const char* refusalName(Refusal r) {
    switch (r) {
    case Refusal::Malformed: return "malformed";
    case Refusal::NotInRoom: return "not_in_room";
    case Refusal::AlreadyInRoom: return "already_in_room";
    case Refusal::NoOpenRoom: return "no_open_room";
    case Refusal::BadRoomLimit: return "bad_room_limit";
    case Refusal::TooManyRooms: return "too_many_rooms";
    case Refusal::NotOwner: return "not_owner";
    case Refusal::NoSuchObject: return "no_such_object";
    case Refusal::UnknownCall: return "unknown_call";
    case Refusal::BadArguments: return "bad_arguments";
    case Refusal::TooManyObjects: return "too_many_objects";
    case Refusal::BadProperty: return "bad_property";
    case Refusal::RateLimited: return "rate_limited";
    }
    return "unknown";
}

// The names are matched letter for letter, so changing a spelling here breaks calls between two
// programs built with different lists. The list is built on first use and never changes, which
// keeps pointers from findRemoteCall valid.
const std::vector<RemoteCall>& remoteCalls() {
    // The weapon releases of a vehicle, replayed on its mirrors by every other peer.
    static const std::vector<RemoteCall> calls = {
        {"remoteShootGunEvent", {ArgType::Int}},
        {"remoteShootGunsEvent", {ArgType::Int}},
        {"remoteRocketShootEvent", {ArgType::Int, ArgType::String}},
        {"remoteSmartRorpedoShootEvent", {ArgType::Int, ArgType::Vec3, ArgType::Vec3, ArgType::String}},
        {"remoteTorpedoShootEvent", {ArgType::Vec3, ArgType::Vec3, ArgType::String}},
    };
    return calls;
}

const RemoteCall* findRemoteCall(std::string_view name) {
    for (const RemoteCall& c : remoteCalls())
        if (c.name == name) return &c;
    return nullptr;
}

// The stored alternative must match exactly, with no conversion: an integer 3 is not a Float, and
// a nil matches no type.
bool valueHasType(const Value& v, ArgType t) {
    switch (t) {
    case ArgType::Int: {
        const auto* i = std::get_if<std::int64_t>(&v);
        // Value holds 64 bits but an Int argument is 32, so 2147483648 is refused here.
        return i && *i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::int32_t>::max();
    }
    case ArgType::Float: {
        const auto* d = std::get_if<double>(&v);
        return d && std::isfinite(*d);
    }
    case ArgType::String: return std::holds_alternative<std::string>(v);
    case ArgType::Vec3: return std::holds_alternative<Vec3>(v);
    case ArgType::Bool: return std::holds_alternative<bool>(v);
    }
    return false;
}

// Decodes each character to its code point and checks that. For the bytes C3 A9 the lead gives n =
// 2 and cp = 3, and the second byte makes it (3 << 6) | 0x29 = 0xE9. An empty string is valid.
bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A stray continuation byte has n = 0. The length check must come before the loop below,
        // which would otherwise read past the end of a cut-off character.
        if (n == 0 || i + n > s.size()) return false;
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by byte count. C1 81 decodes to 0x41, which is below the two-byte
        // minimum of 0x80, so this longer spelling of "A" is refused.
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// The packer writes into the buffer, so _buf must stay declared before _pk in the class. The count
// excludes the kind: for fieldCount 2 the header says 3 items. Nothing checks that the caller then
// packs exactly that many fields.
Writer::Writer(Msg kind, std::uint32_t fieldCount)
    : _buf(std::make_unique<msgpack::sbuffer>(128)), _pk(std::make_unique<Packer>(*_buf)) {
    _pk->pack_array(fieldCount + 1);
    _pk->pack_uint8(static_cast<std::uint8_t>(kind));
}

Packer& Packer::pack_float(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    const char bytes[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                           static_cast<char>(bits >> 8), static_cast<char>(bits)};
    _buf.write(bytes, sizeof bytes);
    return *this;
}

void packVec3(Packer& pk, const Vec3& v) {
    pk.pack_array(3);
    pk.pack_float(v.x);
    pk.pack_float(v.y);
    pk.pack_float(v.z);
}

// Doubles are narrowed to float32, so 0.1 arrives as the nearest float and not as the same double.
// The last branch takes Vec3; a new alternative in Value needs a branch of its own before it.
void packValue(Packer& pk, const Value& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) pk.pack_nil();
            else if constexpr (std::is_same_v<T, bool>) x ? pk.pack_true() : pk.pack_false();
            else if constexpr (std::is_same_v<T, std::int64_t>) pk.pack_int64(x);
            else if constexpr (std::is_same_v<T, double>) pk.pack_float(static_cast<float>(x));
            else if constexpr (std::is_same_v<T, std::string>) {
                pk.pack_str(static_cast<std::uint32_t>(x.size()));
                pk.pack_str_body(x.data(), static_cast<std::uint32_t>(x.size()));
            } else packVec3(pk, x);
        },
        v);
}

// The map iterates in key order, so equal properties encode to equal bytes. Sizes are not checked
// here against the property limits.
void packProps(Packer& pk, const Props& props) {
    pk.pack_map(static_cast<std::uint32_t>(props.size()));
    for (const auto& [k, v] : props) {
        pk.pack_str(static_cast<std::uint32_t>(k.size()));
        pk.pack_str_body(k.data(), static_cast<std::uint32_t>(k.size()));
        packValue(pk, v);
    }
}

namespace {
// The arguments go by position: array items, map entries, string bytes, binary bytes, extension
// bytes, nesting depth. The 0 rules out extension types.
msgpack::unpack_limit tightLimits() {
    const std::size_t n = Limits::maxContainerItems;
    return msgpack::unpack_limit(n, n, Limits::maxStringBytes, Limits::maxStateBytes, 0, Limits::maxDepth);
}
} // namespace

bool unpackLimited(const void* data, std::size_t size, msgpack::object_handle& out) {
    if (!data || size == 0) return false;
    try {
        std::size_t offset = 0;
        out = msgpack::unpack(static_cast<const char*>(data), size, offset, nullptr, nullptr, tightLimits());
        // The unpacker stops after one complete value, so a 3-byte value in a 5-byte buffer leaves
        // offset at 3 and is refused. By then out has already been replaced; use it only after a
        // true.
        return offset == size;
    } catch (const std::exception&) {
        // Malformed or over a limit: the library's own exception stops at this boundary.
        return false;
    }
}

bool Message::parse(const void* data, std::size_t size) {
    if (size > Limits::maxPacketBytes || !unpackLimited(data, size, _handle)) return false;
    const msgpack::object& o = _handle.get();
    if (o.type != msgpack::type::ARRAY || o.via.array.size == 0) return false;
    const msgpack::object& k = o.via.array.ptr[0];
    // The bound protects the cast to an eight-bit enum, where 257 would wrap to 1 and pass for
    // Hello. Numbers up to 255 without an enumerator do get through, so code that switches on
    // kind() must expect them.
    if (k.type != msgpack::type::POSITIVE_INTEGER || k.via.u64 > 255) return false;
    _kind = static_cast<Msg>(k.via.u64);
    return true;
}

// For something other than an array the reader starts out failed, with size 0. It copies no items,
// only the pointer to them.
Reader::Reader(const msgpack::object& o) {
    if (o.type != msgpack::type::ARRAY) return;
    _items = o.via.array.ptr;
    _size = o.via.array.size;
    _ok = true;
}

const msgpack::object* Reader::next() {
    if (!_ok || _next >= _size) {
        // Reading past the end is a failure too, after which atEnd() is false; check atEnd() right
        // after the last expected field.
        _ok = false;
        return nullptr;
    }
    return &_items[_next++];
}

bool Reader::u32(std::uint32_t& out) {
    const msgpack::object* o = next();
    if (!o || o->type != msgpack::type::POSITIVE_INTEGER || o->via.u64 > 0xFFFFFFFFu) return _ok = false;
    out = static_cast<std::uint32_t>(o->via.u64);
    return true;
}

bool Reader::i64(std::int64_t& out) {
    const msgpack::object* o = next();
    if (!o) return false;
    // The library files non-negative integers under POSITIVE_INTEGER as unsigned, so the two signs
    // need separate branches, and values above INT64_MAX have no signed form.
    if (o->type == msgpack::type::NEGATIVE_INTEGER) out = o->via.i64;
    else if (o->type == msgpack::type::POSITIVE_INTEGER && o->via.u64 <= static_cast<std::uint64_t>(INT64_MAX))
        out = static_cast<std::int64_t>(o->via.u64);
    else return _ok = false;
    return true;
}

namespace {
// Both float widths are held as a double in via.f64. The range is checked before narrowing: 1e39
// is finite as a double but does not fit a float. Integers are refused, which is why
// Packer::pack_float must keep whole numbers as floats.
bool finiteNumber(const msgpack::object& o, float& out) {
    if (o.type != msgpack::type::FLOAT32 && o.type != msgpack::type::FLOAT64) return false;
    if (!std::isfinite(o.via.f64) || std::fabs(o.via.f64) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(o.via.f64);
    return true;
}
} // namespace

bool Reader::f32(float& out) {
    const msgpack::object* o = next();
    if (!o || !finiteNumber(*o, out)) return _ok = false;
    return true;
}

bool Reader::boolean(bool& out) {
    const msgpack::object* o = next();
    if (!o || o->type != msgpack::type::BOOLEAN) return _ok = false;
    out = o->via.boolean;
    return true;
}

bool Reader::str(std::string& out, std::size_t maxBytes) {
    const msgpack::object* o = next();
    if (!o || o->type != msgpack::type::STR || o->via.str.size > maxBytes) return _ok = false;
    // The limit counts bytes, not characters. Text that fails the UTF-8 check is already in out
    // when this returns false.
    out.assign(o->via.str.ptr, o->via.str.size);
    if (!validUtf8(out)) return _ok = false;
    return true;
}

// Hands out a pointer into the message without copying, so copy the bytes if they must outlive it.
bool Reader::bin(const char*& data, std::uint32_t& size, std::size_t maxBytes) {
    const msgpack::object* o = next();
    if (!o || o->type != msgpack::type::BIN || o->via.bin.size > maxBytes) return _ok = false;
    data = o->via.bin.ptr;
    size = o->via.bin.size;
    return true;
}

bool Reader::vec3(Vec3& out) {
    // Reader has no default constructor, so a nil object makes a failed placeholder that array()
    // replaces. The inner reader's failure does not reach this one by itself, hence the explicit
    // _ok = false below.
    Reader r(msgpack::object{});
    if (!array(r) || r.size() != 3 || !r.f32(out.x) || !r.f32(out.y) || !r.f32(out.z)) return _ok = false;
    return true;
}

// Checks the count and that the numbers are finite, but not the length: four zeros are accepted.
bool Reader::quat(float out[4]) {
    Reader r(msgpack::object{});
    if (!array(r) || r.size() != 4) return _ok = false;
    for (int i = 0; i < 4; ++i)
        if (!r.f32(out[i])) return _ok = false;
    return true;
}

bool Reader::array(Reader& out) {
    const msgpack::object* o = next();
    if (!o || o->type != msgpack::type::ARRAY) return _ok = false;
    out = Reader(*o);
    return true;
}

// Skips the type check and leaves it to whoever decodes the item, for instance with readValue. A
// failure there does not mark this reader as failed.
bool Reader::object(const msgpack::object*& out) {
    out = next();
    return out != nullptr;
}

bool readValue(const msgpack::object& o, Value& out, bool allowVec3) {
    switch (o.type) {
    case msgpack::type::NIL: out = std::monostate{}; return true;
    case msgpack::type::BOOLEAN: out = o.via.boolean; return true;
    case msgpack::type::POSITIVE_INTEGER:
        if (o.via.u64 > static_cast<std::uint64_t>(INT64_MAX)) return false;
        out = static_cast<std::int64_t>(o.via.u64);
        return true;
    case msgpack::type::NEGATIVE_INTEGER: out = o.via.i64; return true;
    case msgpack::type::FLOAT32:
    case msgpack::type::FLOAT64: {
        // Passing through float gives a FLOAT64 the same precision as a FLOAT32, and the same
        // range check.
        float f = 0;
        if (!finiteNumber(o, f)) return false;
        out = static_cast<double>(f);
        return true;
    }
    case msgpack::type::STR: {
        std::string s(o.via.str.ptr, o.via.str.size);
        if (!validUtf8(s)) return false;
        out = std::move(s);
        return true;
    }
    case msgpack::type::ARRAY: {
        if (!allowVec3 || o.via.array.size != 3) return false;
        Vec3 v;
        // The items must be floats; an array of three integers is refused.
        if (!finiteNumber(o.via.array.ptr[0], v.x) || !finiteNumber(o.via.array.ptr[1], v.y) ||
            !finiteNumber(o.via.array.ptr[2], v.z))
            return false;
        out = v;
        return true;
    }
    default: return false;
    }
}

// Adds to out without clearing it. On a failure midway, the entries read before it stay there.
bool Reader::props(Props& out) {
    const msgpack::object* o = next();
    if (!o || o->type != msgpack::type::MAP || o->via.map.size > Limits::maxProperties) return _ok = false;
    for (std::uint32_t i = 0; i < o->via.map.size; ++i) {
        const msgpack::object_kv& kv = o->via.map.ptr[i];
        if (kv.key.type != msgpack::type::STR || kv.key.via.str.size == 0 || kv.key.via.str.size > Limits::maxKeyBytes)
            return _ok = false;
        std::string key(kv.key.via.str.ptr, kv.key.via.str.size);
        Value v;
        if (!validUtf8(key) || !readValue(kv.val, v, false)) return _ok = false;
        // A repeated key keeps its last value. A nil is stored as an empty Value, not erased, so
        // the caller can tell a deletion from a key that was not sent.
        out[key] = std::move(v);
    }
    return true;
}

} // namespace iw::wire
