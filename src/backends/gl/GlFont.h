#pragma once
// The texture of the texts: a font atlas baked with stb_truetype. It holds coverage only, one
// channel: the colour comes from each quad. (Plain colour quads and particles need no texture.)
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace iw {

class GlFont {
public:
    struct Glyph {
        // Quad corners relative to the pen on the baseline, in atlas pixels, y down.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
    };
    GlFont() = default;
    ~GlFont();
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;

    /// Builds the atlas texture. A font that cannot be read or baked is logged once and texts are
    /// then skipped. Needs a current context.
    void load(const std::string& ttfPath);
    bool hasGlyphs() const { return !_glyphs.empty(); }
    unsigned texture() const { return _texture; }
    /// The glyph of a code point ('?' for one the atlas lacks, null without a font).
    const Glyph* glyph(std::uint32_t codepoint) const;
    /// Line height and ascent in atlas pixels (the font's own spacing).
    float lineHeight() const { return _lineHeight; }
    float ascent() const { return _ascent; }

private:
    struct Range {
        std::uint32_t first;
        std::uint32_t count;
        std::size_t offset; // into _glyphs
    };
    unsigned _texture = 0;
    std::vector<Glyph> _glyphs;
    std::vector<Range> _ranges;
    float _lineHeight = 1;
    float _ascent = 1;
};

/// Decodes UTF-8 (bad bytes become U+FFFD).
std::vector<std::uint32_t> decodeUtf8(const std::string& text);

} // namespace iw
