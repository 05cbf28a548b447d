#include "backends/gl/GlBatch.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "backends/gl/GlCounters.h"

namespace iw {

namespace {

constexpr std::size_t kMaxQuads = 16384; // per flush

const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Four programs: pictures (RGBA textures), the font atlas (coverage in one channel, the colour
// from the vertex), plain colour, and the soft disc of particles, worked out from the quad's own
// coordinates. The last two need no texture fetch: the interface's large controls and the
// particles blended over each other are most of the batch's pixels, and a software rasteriser
// pays dearly for every filtered fetch.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
#if !defined(SOLID) && !defined(DISC)
uniform sampler2D uTex;
#endif
out vec4 fragColor;
void main() {
#if defined(SOLID)
    fragColor = vColor;
#elif defined(DISC)
    // vUv runs from -1 to 1 across the quad; the coverage falls as (1 - d)^1.5 from the centre.
    float t = max(1.0 - length(vUv), 0.0);
    fragColor = vec4(vColor.rgb, vColor.a * t * sqrt(t));
#elif defined(COVERAGE)
    fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
#else
    fragColor = texture(uTex, vUv) * vColor;
#endif
}
)";

} // namespace

GlBatch::~GlBatch() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

bool GlBatch::init(std::string& error) {
    if (!_pictures.build("flat", kVertex, kFragment, error)) return false;
    if (!_coverage.build("flat", kVertex, std::string("#define COVERAGE 1\n") + kFragment, error))
        return false;
    if (!_solid.build("flat", kVertex, std::string("#define SOLID 1\n") + kFragment, error)) return false;
    if (!_disc.build("flat", kVertex, std::string("#define DISC 1\n") + kFragment, error)) return false;
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, kMaxQuads * 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    setPositionUvColorLayout(3, sizeof(Vertex), offsetof(Vertex, position), offsetof(Vertex, uv),
                             offsetof(Vertex, color));
    std::vector<std::uint32_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (std::uint32_t q = 0; q < kMaxQuads; ++q)
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(q * 4 + k);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    _capacity = kMaxQuads;
    _vertices.reserve(kMaxQuads * 4);
    return true;
}

void GlBatch::begin(const Matrix4& viewProj) {
    flush();
    _viewProj = viewProj;
}

void GlBatch::setTexture(unsigned texture, Texture kind) {
    if (texture == _texture && kind == _kind) return;
    flush();
    _texture = texture;
    _kind = kind;
}

void GlBatch::setSolid() { setTexture(0, Texture::None); }

void GlBatch::setDisc() { setTexture(0, Texture::Disc); }

void GlBatch::quad(const Vector3 (&p)[4], const Vector2 (&uv)[4], const std::uint32_t (&color)[4]) {
    if (_vertices.size() / 4 >= _capacity) flush();
    for (int i = 0; i < 4; ++i)
        _vertices.push_back({p[i], uv[i], color[i]});
}

void GlBatch::quad(const Vector3 (&p)[4], const Vector2 (&uv)[4], std::uint32_t color) {
    quad(p, uv, {color, color, color, color});
}

GlProgram& GlBatch::programFor(Texture kind) {
    switch (kind) {
    case Texture::Colour:
        return _pictures;
    case Texture::Coverage:
        return _coverage;
    case Texture::Disc:
        return _disc;
    case Texture::None:
        break;
    }
    return _solid;
}

void GlBatch::flush() {
    if (_vertices.empty()) return;
    GlProgram& program = programFor(_kind);
    program.use();
    glUniformMatrix4fv(program.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(_viewProj));
    if (_kind == Texture::Colour || _kind == Texture::Coverage) {
        glUniform1i(program.uniform("uTex"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _texture);
    }
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // New storage of just the quads drawn, so the driver need not wait for the previous draw: a
    // whole-capacity buffer each flush is megabytes of allocation per frame for a software driver,
    // which fragments the process heap.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
                 _vertices.data(), GL_STREAM_DRAW);
    GLsizei quads = static_cast<GLsizei>(_vertices.size() / 4);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    GlCounters::frame().add(quads * 2L);
    _vertices.clear();
}

} // namespace iw
