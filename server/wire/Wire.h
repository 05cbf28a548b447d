#pragma once
// The wire format shared by ironwake-server and the game's client (docs/protocol.md describes it
// message by message): channels, message kinds, disconnect causes, refusal codes, the limits, and
// msgpack encoding and decoding. Everything that arrives from the network is unpacked here with
// tight limits and read through checked accessors, so a bad packet is a false, never a crash.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <msgpack.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace iw::wire {

/// Raised whenever a message changes meaning; a client with another number is refused.
constexpr std::uint32_t kProtocolVersion = 1;
/// The game version the server accepts unless told otherwise (--game-version).
constexpr const char* kDefaultGameVersion = "1";
constexpr std::uint16_t kDefaultPort = 7350;

enum class Channel : std::uint8_t { Reliable = 0, Stream = 1 };
constexpr std::size_t kChannelCount = 2;

enum class Msg : std::uint8_t {
    // client → server
    Hello = 1,
    JoinRandom = 2,
    CreateRoom = 3,
    LeaveRoom = 4,
    CloseRoom = 5,
    SetNickname = 6,
    SetPlayerProps = 7,
    SetRoomProps = 8,
    Instantiate = 9,
    Destroy = 10,
    State = 11,
    Call = 12,
    // server → client
    Welcome = 64,
    Joined = 65,
    JoinRandomFailed = 66,
    CreateFailed = 67,
    Left = 68,
    PlayerInfo = 69,
    PlayerEntered = 70,
    PlayerLeft = 71,
    Nickname = 72,
    PlayerProps = 73,
    RoomProps = 74,
    RoomClosed = 75,
    Instantiated = 76,
    InstantiateFailed = 77,
    Destroyed = 78,
    States = 79,
    Called = 80,
    Refused = 81,
};

/// Why a connection ended; travels as the ENet disconnect data so both sides can read it.
enum class Cause : std::uint32_t {
    None = 0,
    ClientLeft = 1,
    ServerShutdown = 2,
    VersionMismatch = 3,
    Timeout = 4,
    ProtocolError = 5,
    Flooding = 6,
    TooManyFromAddress = 7,
    ServerFull = 8,
    TooSlow = 9,
    NoHello = 10,
    ServerUnreachable = 11,
};
/// A stable lower-case name ("version_mismatch"); "unknown" for a number outside the list.
const char* causeName(Cause c);
Cause causeFromNumber(std::uint32_t n);

/// Why a request was refused (carried by Refused, JoinRandomFailed, CreateFailed, InstantiateFailed).
enum class Refusal : std::uint8_t {
    Malformed = 1,
    NotInRoom = 2,
    AlreadyInRoom = 3,
    NoOpenRoom = 4,
    BadRoomLimit = 5,
    TooManyRooms = 6,
    NotOwner = 7,
    NoSuchObject = 8,
    UnknownCall = 9,
    BadArguments = 10,
    TooManyObjects = 11,
    BadProperty = 12,
    RateLimited = 13,
};
const char* refusalName(Refusal r);

/// Sizes and counts; the server enforces every one of them and counts what it refuses.
struct Limits {
    static constexpr std::size_t maxPacketBytes = 4096;     // one message
    static constexpr std::size_t maxEnetPacketBytes = 8192; // ENet refuses to reassemble more
    static constexpr std::size_t maxPropertyBytes = 2048;   // one player's or room's properties, encoded
    static constexpr std::size_t maxWaitingBytes = 64 * 1024; // ENet's per-peer reassembly buffer
    static constexpr std::size_t maxQueuedReliableBytes = 256 * 1024; // unacknowledged, per peer
    static constexpr std::size_t maxStateBytes = 256;
    static constexpr std::size_t maxStringBytes = 256;
    static constexpr std::size_t maxContainerItems = 64;
    static constexpr std::size_t maxDepth = 4;
    static constexpr std::size_t maxNicknameBytes = 32;
    static constexpr std::size_t maxKeyBytes = 32;
    static constexpr std::size_t maxTemplateBytes = 128;
    static constexpr std::size_t maxProperties = 16;
    static constexpr std::size_t maxObjectsPerPlayer = 8;
    static constexpr std::size_t maxCallArgs = 8;
    static constexpr int maxPlayersPerRoom = 10;
    static constexpr double messagesPerSecond = 60.0; // sustained, per peer
    static constexpr double messageBurst = 120.0;
    static constexpr int malformedBeforeDisconnect = 8;
    static constexpr std::size_t maxStatesPacketBytes = 1100; // keeps aggregated states in one datagram
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};
/// A boxed value: properties take the scalars, call arguments and streams also take Vec3.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Vec3>;
using Props = std::map<std::string, Value>;

enum class ArgType : std::uint8_t { Int, Float, String, Vec3, Bool };
/// One entry of the closed list of remote calls: its name and the types of its arguments.
struct RemoteCall {
    std::string_view name;
    std::vector<ArgType> args;
};
/// The game's remote calls, the only names the server relays and the client dispatches.
const std::vector<RemoteCall>& remoteCalls();
const RemoteCall* findRemoteCall(std::string_view name);
/// True when `value` has the type `type` asks for (an Int fits in 32 bits; floats are finite).
bool valueHasType(const Value& value, ArgType type);

bool validUtf8(std::string_view s);

/// msgpack's packer, except that a float always goes out as a float32: the library's own
/// pack_float sends 3.0f as the integer 3, and the reader would see an int where a float belongs.
class Packer : public msgpack::packer<msgpack::sbuffer> {
public:
    explicit Packer(msgpack::sbuffer& buf) : msgpack::packer<msgpack::sbuffer>(buf), _buf(buf) {}
    Packer& pack_float(float f);

private:
    msgpack::sbuffer& _buf;
};

/// Builds one message: the array header, the kind, then the fields packed by the caller.
class Writer {
public:
    Writer(Msg kind, std::uint32_t fieldCount);
    Packer& pk() { return *_pk; }
    const char* data() const { return _buf->data(); }
    std::size_t size() const { return _buf->size(); }
    std::vector<std::uint8_t> bytes() const { return {_buf->data(), _buf->data() + _buf->size()}; }
    /// Appends bytes that are already msgpack (pre-encoded items of an array).
    void raw(const void* data, std::size_t size) { _buf->write(static_cast<const char*>(data), size); }

private:
    // On the heap so that a Writer can be moved without the packer losing its buffer.
    std::unique_ptr<msgpack::sbuffer> _buf;
    std::unique_ptr<Packer> _pk;
};

void packValue(Packer& pk, const Value& v);
void packProps(Packer& pk, const Props& props);
void packVec3(Packer& pk, const Vec3& v);

/// One unpacked message. `parse` refuses anything beyond the limits, anything that is not an array
/// led by a known kind, and trailing bytes.
class Message {
public:
    bool parse(const void* data, std::size_t size);
    Msg kind() const { return _kind; }
    const msgpack::object& root() const { return _handle.get(); }

private:
    msgpack::object_handle _handle;
    Msg _kind = Msg::Hello;
};

/// Unpacks a standalone msgpack value (an object state) with the same limits. False when malformed.
bool unpackLimited(const void* data, std::size_t size, msgpack::object_handle& out);

/// Reads the items of an array in order; every accessor checks the type and returns false (and
/// leaves the reader failed) on a mismatch or when the items run out.
class Reader {
public:
    explicit Reader(const msgpack::object& o);
    bool ok() const { return _ok; }
    std::size_t size() const { return _size; }
    std::size_t remaining() const { return _ok ? _size - _next : 0; }
    bool atEnd() const { return _ok && _next == _size; }

    bool u32(std::uint32_t& out);
    bool i64(std::int64_t& out);
    bool f32(float& out);
    bool boolean(bool& out);
    bool str(std::string& out, std::size_t maxBytes);
    bool bin(const char*& data, std::uint32_t& size, std::size_t maxBytes);
    bool vec3(Vec3& out);
    bool quat(float out[4]);
    bool array(Reader& out);
    bool object(const msgpack::object*& out);
    /// A map of property keys to scalar values (nil deletes the key).
    bool props(Props& out);

private:
    const msgpack::object* next();
    const msgpack::object* _items = nullptr;
    std::size_t _size = 0;
    std::size_t _next = 0;
    bool _ok = false;
};

/// A value from msgpack: nil, bool, integers, floats, strings, and (when `allowVec3`) arrays of three
/// finite numbers. False for anything else.
bool readValue(const msgpack::object& o, Value& out, bool allowVec3);

} // namespace iw::wire
