/*
 * Bakes fixed ranges of code points from a TrueType file into one coverage texture and looks
 * glyphs up by code point. load() fills the ranges and the glyph array in the same order, so that
 * glyph() gets an index from a range's offset and the distance into it. decodeUtf8() turns a
 * string into the code points glyph() takes. The texture is made even when the font cannot be
 * read; it is then all zero and glyph() returns null.
 */
#include "backends/gl/GlFont.h"

#include <fstream>
#include <iterator>

#include <epoxy/gl.h>
#include <stb_truetype.h>

#include "backends/gl/GlProgram.h"
#include "platform/log.h"

namespace iw {

namespace {

constexpr int kAtlasSize = 1024;
constexpr float kBakePixels = 40;
// Both ends are inclusive, so a range holds last - first + 1 code points.
struct CodeRange {
    std::uint32_t first, last;
};
// ASCII, Latin-1 and Latin Extended-A, Cyrillic, general punctuation, the euro sign.
constexpr CodeRange kCodeRanges[] = {
    {32, 126}, {160, 383}, {0x400, 0x45F}, {0x2010, 0x2027}, {0x20AC, 0x20AC}};

} // namespace

// The lead byte gives the number of continuation bytes, -1 for a byte that cannot start a
// sequence. After a bad sequence only one byte is skipped, so decoding picks up again at the next
// valid lead byte.
std::vector<std::uint32_t> decodeUtf8(const std::string& text) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::vector<std::uint32_t> out;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text is rejected here, which keeps the reads below
        // within the string.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= n) {
            out.push_back(extra == 0 ? c : kReplacement);
            ++i;
            continue;
        }
        // The mask leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
        // For C3 A9, C3 gives 3, and (3 << 6) | 0x29 is 0xE9.
        std::uint32_t cp = extra == 0 ? c : (c & (0x3Fu >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = ok && (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        out.push_back(ok ? cp : kReplacement);
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

GlFont::~GlFont() {
    if (_texture) glDeleteTextures(1, &_texture);
}

void GlFont::load(const std::string& ttfPath) {
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    std::ifstream in(ttfPath, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        Debug::log("font " + ttfPath + " cannot be read: texts are not drawn");
    } else {
        stbtt_pack_context pc;
        std::vector<stbtt_packedchar> packed;
        std::vector<stbtt_pack_range> ranges;
        std::size_t total = 0;
        for (const CodeRange& r : kCodeRanges)
            total += r.last - r.first + 1;
        // Sized in full before the loop below takes pointers into it; growing it later would leave
        // those pointers dangling.
        packed.resize(total);
        std::size_t offset = 0;
        for (const CodeRange& r : kCodeRanges) {
            stbtt_pack_range pr{};
            pr.font_size = kBakePixels;
            pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
            pr.num_chars = static_cast<int>(r.last - r.first + 1);
            pr.chardata_for_range = packed.data() + offset;
            ranges.push_back(pr);
            _ranges.push_back({r.first, r.last - r.first + 1, offset});
            offset += r.last - r.first + 1;
        }
        bool ok = stbtt_PackBegin(&pc, coverage.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr) != 0;
        if (ok) {
            stbtt_PackSetOversampling(&pc, 1, 1);
            ok =
                stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges.data(), static_cast<int>(ranges.size())) != 0;
            stbtt_PackEnd(&pc);
        }
        // Not fatal: entries that were not packed are still zero and become empty quads.
        if (!ok) {
            Debug::log("font " + ttfPath + " does not fit its atlas: some glyphs are missing");
        }
        // The metrics come in font units with a negative descent, hence the subtraction. Ascent
        // 1900, descent -500 and no gap give a scale of 40 / 2400 and a line height of 40.
        float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        _ascent = ascent * scale;
        _lineHeight = (ascent - descent + gap) * scale;
        _glyphs.resize(total);
        for (std::size_t i = 0; i < total; ++i) {
            const stbtt_packedchar& p = packed[i];
            Glyph& g = _glyphs[i];
            g.x0 = p.xoff;
            g.y0 = p.yoff;
            g.x1 = p.xoff2;
            g.y1 = p.yoff2;
            g.u0 = static_cast<float>(p.x0) / kAtlasSize;
            g.u1 = static_cast<float>(p.x1) / kAtlasSize;
            g.v0 = static_cast<float>(p.y0) / kAtlasSize;
            g.v1 = static_cast<float>(p.y1) / kAtlasSize;
            g.advance = p.xadvance;
        }
    }

    _texture = createCoverageTexture(kAtlasSize, kAtlasSize, coverage.data());
}

const GlFont::Glyph* GlFont::glyph(std::uint32_t codepoint) const {
    if (_glyphs.empty()) return nullptr;
    for (const Range& r : _ranges)
        if (codepoint >= r.first && codepoint < r.first + r.count)
            return &_glyphs[r.offset + (codepoint - r.first)];
    // The first range starts at offset 0, so '?' is at 63 - 32 = 31. It has to stay in that range.
    return &_glyphs['?' - kCodeRanges[0].first];
}

} // namespace iw
