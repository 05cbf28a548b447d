#pragma once
// Flat things in one stream: quads of position, texture coordinate and colour, drawn with as few
// calls as texture changes allow (texts, bars, sprites, particles and lines share one atlas; plain
// quads may be drawn without it).
#include <cstdint>
#include <string>
#include <vector>

#include "backends/gl/GlProgram.h"
#include "platform/math.h"

namespace iw {

class GlBatch {
public:
    struct Vertex {
        Vector3 position;
        Vector2 uv;
        std::uint32_t color; // RGBA8
    };

    GlBatch() = default;
    ~GlBatch();
    GlBatch(const GlBatch&) = delete;
    GlBatch& operator=(const GlBatch&) = delete;

    /// What the quads' texture holds: colour (pictures), or coverage in its first channel (the font
    /// atlas), or none: plain colour, or a soft disc with texture coordinates from -1 to 1 across
    /// the quad (its centre, 0, is the full colour).
    enum class Texture { Colour, Coverage, None, Disc };

    bool init(std::string& error);
    /// Starts a run of quads seen through `viewProj`.
    void begin(const Matrix4& viewProj);
    /// Flushes the quads so far when the texture changes.
    void setTexture(unsigned texture, Texture kind);
    /// Plain colour quads from here on (texture coordinates ignored).
    void setSolid();
    /// Soft discs from here on: texture coordinates from -1 to 1 across each quad.
    void setDisc();
    /// Corners counter-clockwise from the bottom left as seen; one colour per corner.
    void quad(const Vector3 (&p)[4], const Vector2 (&uv)[4], const std::uint32_t (&color)[4]);
    void quad(const Vector3 (&p)[4], const Vector2 (&uv)[4], std::uint32_t color);
    /// Draws what is pending.
    void flush();

private:
    GlProgram& programFor(Texture kind);
    GlProgram _pictures, _coverage, _solid, _disc;
    unsigned _vao = 0, _vbo = 0, _ibo = 0;
    unsigned _texture = 0;
    Texture _kind = Texture::None;
    Matrix4 _viewProj{1.0f};
    std::vector<Vertex> _vertices;
    std::size_t _capacity = 0; // quads the index buffer holds
};

} // namespace iw
