// The wire format's own guarantees: the decoder's limits sit exactly where docs/protocol.md says,
// UTF-8 is checked, and floats stay floats on the wire.
#include <gtest/gtest.h>
#include <string>

#include "wire/Wire.h"

namespace iw::wire {
namespace {

/// [kind, nested…]: `depth` arrays inside the root array.
std::string nested(int depth) {
    std::string s = "\x92\x01";
    // Depth 3 gives the two-item root with its kind, then two one-item arrays and the empty
    // innermost one: three inside the root, four levels in all.
    for (int i = 1; i < depth; ++i) s += "\x91";
    return s + "\x90";
}

// The length is written in the 16-bit form, high byte first, so 65 becomes 0x00 0x41. Each item is
// the one-byte integer 1.
std::string arrayOf(std::size_t n) {
    std::string s = "\xdc";
    s += static_cast<char>(n >> 8);
    s += static_cast<char>(n & 0xff);
    s += std::string(n, '\x01');
    return s;
}

std::string message(const std::string& field) { return "\x92\x06" + field; }

// Uses the same 16-bit length as arrayOf: 257 becomes 0x01 0x01.
std::string str(std::size_t n) {
    std::string s = "\xda";
    s += static_cast<char>(n >> 8);
    s += static_cast<char>(n & 0xff);
    return s + std::string(n, 'a');
}

// Accepted and refused cases stand next to each other at a limit, so a limit off by one in either
// direction fails a case.
TEST(Wire, TheDecoderTakesExactlyItsLimits) {
    struct Case {
        std::string bytes;
        bool ok;
    } cases[] = {
        {nested(3), true},           // root + 3 = depth 4
        {nested(4), false},          // depth 5
        {arrayOf(64), true},         // 64 items
        {arrayOf(65), false},        // 65 items
        {message(str(256)), true},   // a 256-byte string
        {message(str(255) + "\x01"), false}, // trailing bytes
        {message(str(257)), false},  // a 257-byte string
        {"\x92\x06\xc7\x01\x05\x00", false}, // ext
        {"\x93\x06\xa1", false},     // cut short
        {"\xc1", false},             // never used byte
        {"\x91\xa1x", false},        // a kind that is not an integer
        {std::string(Limits::maxPacketBytes + 1, '\x90'), false},
    };
    for (const Case& c : cases) {
        Message m;
        // Prints at most 12 bytes, since one case is larger than the packet limit.
        EXPECT_EQ(m.parse(c.bytes.data(), c.bytes.size()), c.ok) << testing::PrintToString(c.bytes.substr(0, 12));
    }
}

TEST(Wire, StringsMustBeValidUtf8) {
    EXPECT_TRUE(validUtf8("Ocean \xc3\xa9\xe2\x82\xac\xf0\x9f\x9a\xa2"));
    // Overlong forms, a surrogate, a code point above U+10FFFF, a continuation byte alone and a
    // sequence cut short.
    for (std::string bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "\xc3"})
        EXPECT_FALSE(validUtf8(bad)) << testing::PrintToString(bad);
    Writer w(Msg::SetNickname, 1);
    w.pk().pack_str(2);
    w.pk().pack_str_body("\xc0\xaf", 2);
    Message m;
    // parse() takes the bad text; it is str() that checks the encoding. Two bytes are far below
    // the limit of 32, so the length is not the cause.
    ASSERT_TRUE(m.parse(w.data(), w.size()));
    Reader r(m.root());
    std::uint32_t kind;
    std::string name;
    EXPECT_TRUE(r.u32(kind));
    EXPECT_FALSE(r.str(name, 32));
}

TEST(Wire, AWholeFloatStaysAFloatAndCallArgumentsAreTyped) {
    Writer w(Msg::Call, 2);
    w.pk().pack_float(3.0f);
    packVec3(w.pk(), {1.0f, 0.0f, -2.0f});
    Message m;
    ASSERT_TRUE(m.parse(w.data(), w.size()));
    const msgpack::object& f = m.root().via.array.ptr[1];
    EXPECT_EQ(f.type, msgpack::type::FLOAT32);
    Value v;
    ASSERT_TRUE(readValue(f, v, true));
    EXPECT_TRUE(valueHasType(v, ArgType::Float));
    EXPECT_FALSE(valueHasType(v, ArgType::Int));
    ASSERT_TRUE(readValue(m.root().via.array.ptr[2], v, true));
    EXPECT_TRUE(valueHasType(v, ArgType::Vec3));
    EXPECT_FALSE(readValue(m.root().via.array.ptr[2], v, false)) << "properties take no vectors";
    // An Int has to fit 32 bits, and 2^40 does not.
    EXPECT_FALSE(valueHasType(Value{std::int64_t{1} << 40}, ArgType::Int));
    // The lookup is exact, and the listed name has this spelling.
    EXPECT_NE(findRemoteCall("remoteSmartRorpedoShootEvent"), nullptr);
    EXPECT_EQ(findRemoteCall("remoteSmartTorpedoShootEvent"), nullptr);
}

} // namespace
} // namespace iw::wire
