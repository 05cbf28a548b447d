#pragma once
// A linked GLSL program written once for both desktop GL 3.3 core and GLES 3.0: the version line
// and the precision statement are prepended here.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace iw {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; false (with the compiler's words in `error`) when it does not.
    /// Needs a current context.
    bool build(const char* name, const std::string& vertex, const std::string& fragment, std::string& error);
    void use() const;
    /// The location of a uniform (−1 when the driver dropped it), looked up once.
    int uniform(const char* name);
    unsigned id() const { return _id; }

private:
    unsigned _id = 0;
    std::unordered_map<std::string, int> _uniforms;
};

/// "#version 330 core" or "#version 300 es" with default precisions, for the current context.
const std::string& glslHeader();

/// Describes the bound vertex array's three attributes: 0 position (`positionComponents` floats),
/// 1 texture coordinates (2 floats), 2 colour (4 normalised bytes), at these offsets in `stride`.
void setPositionUvColorLayout(int positionComponents, int stride, std::size_t positionOffset, std::size_t uvOffset,
                              std::size_t colorOffset);

/// A new mipmapped, edge-clamped RGBA8 texture from width × height × 4 bytes (row 0 first), with
/// anisotropic filtering when `anisotropy` > 1 and the driver has it. Returns its GL name.
unsigned createRgbaTexture(int width, int height, const unsigned char* rgba, float anisotropy);

/// A new mipmapped, edge-clamped one-channel (R8) texture from width × height bytes of coverage,
/// for what is only ever seen face on (texts, particles): no anisotropic filtering.
unsigned createCoverageTexture(int width, int height, const unsigned char* coverage);

} // namespace iw
