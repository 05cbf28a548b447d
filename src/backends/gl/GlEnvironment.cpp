#include "backends/gl/GlEnvironment.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "backends/gl/GlCounters.h"

namespace iw {

namespace {

constexpr int kMaxShallows = 8;
// The disc: rings spaced ever wider from the centre (fine near the viewer, coarse far away).
constexpr int kFineRings = 56, kFineSegments = 96;
constexpr int kCoarseRings = 36, kCoarseSegments = 64;
constexpr float kRingGrowth = 5;
// Waves fade out with the distance from the viewer; beyond this share of the disc the sea is flat.
constexpr float kWaveFadeDistance = 220;
// Above the highest crest and below the lowest trough the waves can make (the sum of amplitudes).
constexpr float kHighestWave = 1.0f;

// The sea's light is worked out per vertex: the grid is fine where the sea is near and its pixels
// are few where it is far, and what it shows (body colour, the sky's reflection, fresnel, haze)
// changes smoothly across a triangle. Only the sun's sharp glint (HIGH) is per pixel. From below,
// the surface is the bright underside lost in the underwater fog.
const char* kSeaVertex = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uRadius;
uniform float uTime;
uniform float uFade;
uniform vec4 uWaves[4]; // direction x, z, wavelength, amplitude
uniform vec2 uHaze;
uniform vec4 uShallow[8];
uniform int uShallowCount;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunStrength;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uWaterColor;
uniform vec3 uDeepColor;
uniform vec3 uHazeColor;
uniform int uBelow;
out vec3 vColor;
out vec4 vReflect; // the reflected view and, in w, what the haze leaves of the glint
void main() {
    vec2 offset = aPos * uRadius;
    vec2 p = uCameraPos.xz + offset;
    float fade = clamp(1.0 - length(offset) / uFade, 0.0, 1.0);
    float h = 0.0;
    vec2 grad = vec2(0.0);
    for (int i = 0; i < 4; ++i) {
        vec2 d = normalize(uWaves[i].xy);
        float k = 6.2831853 / uWaves[i].z;
        float w = sqrt(9.81 * k);
        float phase = k * dot(d, p) - w * uTime;
        h += uWaves[i].w * sin(phase);
        grad += uWaves[i].w * k * cos(phase) * d;
    }
    h *= fade;
    grad *= fade;
    vec3 world = vec3(p.x, h, p.y);
    vec3 n = normalize(vec3(-grad.x, 1.0, -grad.y));
    vec3 toEye = uCameraPos - world;
    vec3 v = normalize(toEye);
    float haze = clamp((length(toEye) - uHaze.x) / max(uHaze.y - uHaze.x, 0.001), 0.0, 1.0);
    vec3 c;
    if (uBelow == 1) {
        float up = max(dot(-n, v), 0.0);
        c = mix(uWaterColor * 1.6, uSkyColor, 0.35 * up);
        vReflect = vec4(0.0, 1.0, 0.0, 0.0);
    } else {
        float shallow = 0.0;
        for (int i = 0; i < 8; ++i) {
            if (i >= uShallowCount) break;
            float r = uShallow[i].z;
            shallow = max(shallow, 1.0 - smoothstep(r * 0.8, r * 1.6, length(p - uShallow[i].xy)));
        }
        float cosv = max(dot(n, v), 0.0);
        float grazing = 1.0 - cosv;
        float grazing2 = grazing * grazing;
        float fresnel = 0.02 + 0.98 * grazing2 * grazing2 * grazing;
        // Looking steeply down shows the deep colour; grazing views the lighter water.
        vec3 body = mix(uWaterColor, uDeepColor, cosv);
        body = mix(body, uWaterColor * 1.5 + vec3(0.04, 0.12, 0.08), shallow * 0.75);
        float sun = max(dot(n, uSunDir), 0.0);
        body *= 0.65 + 0.35 * sun * uSunStrength;
        vec3 r = reflect(-v, n);
        vec3 sky = mix(uHorizonColor, uSkyColor, sqrt(clamp(r.y, 0.0, 1.0)));
        c = mix(body, sky, fresnel);
        vReflect = vec4(r, 1.0 - haze);
    }
    vColor = mix(c, uHazeColor, haze);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Two programs: the plain one, and with the sun's glint on the waves (HIGH, seen from above).
const char* kSeaFragment = R"(
in vec3 vColor;
in vec4 vReflect;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 c = vColor;
#ifdef SUN_GLINTS
    // The glint's power of 160 by squaring, (x^5)^32: cheaper than pow on a software rasteriser.
    float g = max(dot(normalize(vReflect.xyz), uSunDir), 0.0);
    float g2 = g * g;
    float g5 = g2 * g2 * g;
    float g10 = g5 * g5;
    float g20 = g10 * g10;
    float g40 = g20 * g20;
    float g80 = g40 * g40;
    c += uSunColor * (g80 * g80 * 1.2 * vReflect.w);
#endif
    fragColor = vec4(c, 1.0);
}
)";

// The sky is a dome of rings round the viewer whose colours are worked out per vertex (the sky
// changes slowly), so its pixels only interpolate; the sun's small bright disc is a separate quad.
// Below the horizon the clear colour, the haze, shows through.
const char* kSkyVertex = R"(
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uDistance;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uHazeColor;
uniform int uBelow;
out vec3 vColor;
void main() {
    vec3 d = aDir;
    vec3 c;
    if (uBelow == 1) {
        // Under water the murk darkens towards the depths.
        c = uHazeColor * mix(0.4, 1.0, smoothstep(-0.7, 0.4, d.y));
    } else if (d.y <= 0.0) {
        c = uHazeColor; // the sea beyond the disc, lost in the haze
    } else {
        c = mix(uHorizonColor, uSkyColor, sqrt(d.y));
        c = mix(c, uHazeColor, 1.0 - smoothstep(0.0, 0.06, d.y));
        float s = max(dot(d, uSunDir), 0.0);
        float s2 = s * s;
        float s4 = s2 * s2;
        c += uSunColor * (s4 * s4 * s2 * 0.12); // the wide glow round the sun
    }
    vColor = c;
    gl_Position = uViewProj * vec4(uCameraPos + d * uDistance, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun's disc: a quad round its direction, added onto the sky where nothing nearer was drawn.
const char* kSunVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uDistance;
uniform vec3 uSunDir;
uniform vec3 uSunRight;
uniform vec3 uSunUp;
out vec3 vDir;
void main() {
    vDir = uSunDir + uSunRight * aCorner.x + uSunUp * aCorner.y;
    gl_Position = uViewProj * vec4(uCameraPos + vDir * uDistance, 1.0);
}
)";

const char* kSunFragment = R"(
in vec3 vDir;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    float s = max(dot(d, uSunDir), 0.0);
    // Only above the horizon; nothing added elsewhere.
    float disc = pow(s, 900.0) * 1.5 * step(0.0, d.y);
    fragColor = vec4(uSunColor * disc, 1.0);
}
)";

struct Wave {
    float dx, dz, wavelength, amplitude;
};
constexpr Wave kWaves[4] = {
    {1, 0.3f, 34, 0.32f}, {-0.4f, 1, 21, 0.2f}, {0.7f, 0.7f, 13, 0.1f}, {0.2f, -1, 7.5f, 0.05f}};

// The dome's rings by elevation in degrees, close together near the horizon where the haze and the
// sky's gradient change fastest; the poles are single vertices.
constexpr float kDomeRings[] = {-75,  -60,  -45, -32, -20, -12, -6, -3, -1, 0,  0.5f, 1,  1.7f, 2.5f,
                                3.4f, 4.5f, 6,   8,   11,  15,  20, 26, 33, 41, 50,   60, 71,   82};
constexpr int kDomeSegments = 48;
// The sun's quad: half its side as a share of the distance (its disc fades out within 7 degrees).
constexpr float kSunHalfSize = 0.13f;

void setVec3(GlProgram& p, const char* name, const Vector3& v) {
    glUniform3f(p.uniform(name), v.x, v.y, v.z);
}

/// Fills a vertex array of one float vector per vertex (`components` floats) and its triangle list.
template <class Vertex>
void uploadIndexed(GLuint vao, GLuint vbo, GLuint ibo, const std::vector<Vertex>& vertices, int components,
                   const std::vector<std::uint32_t>& indices) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

} // namespace

GlEnvironment::~GlEnvironment() {
    unsigned buffers[] = {_gridVbo, _gridIbo, _domeVbo, _domeIbo, _sunVbo};
    for (unsigned b : buffers)
        if (b) glDeleteBuffers(1, &b);
    unsigned arrays[] = {_gridVao, _domeVao, _sunVao};
    for (unsigned a : arrays)
        if (a) glDeleteVertexArrays(1, &a);
}

bool GlEnvironment::init(std::string& error) {
    if (!_sea.build("sea", kSeaVertex, kSeaFragment, error)) return false;
    if (!_seaGlints.build("sea", kSeaVertex, std::string("#define SUN_GLINTS 1\n") + kSeaFragment, error))
        return false;
    if (!_sky.build("sky", kSkyVertex, kSkyFragment, error)) return false;
    if (!_sun.build("sun", kSunVertex, kSunFragment, error)) return false;
    glGenVertexArrays(1, &_gridVao);
    glGenBuffers(1, &_gridVbo);
    glGenBuffers(1, &_gridIbo);
    buildGrid(true);
    buildDome();
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &_sunVao);
    glGenBuffers(1, &_sunVbo);
    glBindVertexArray(_sunVao);
    glBindBuffer(GL_ARRAY_BUFFER, _sunVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return true;
}

void GlEnvironment::buildDome() {
    // Bottom pole, the rings from below to above, top pole.
    std::vector<Vector3> directions;
    directions.emplace_back(0, -1, 0);
    const int rings = static_cast<int>(std::size(kDomeRings));
    for (float elevation : kDomeRings) {
        float e = elevation * Mathf::Deg2Rad;
        for (int s = 0; s < kDomeSegments; ++s) {
            float a = 2 * Mathf::PI * s / kDomeSegments;
            directions.emplace_back(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a));
        }
    }
    directions.emplace_back(0, 1, 0);
    const auto at = [](int ring, int s) {
        return static_cast<std::uint32_t>(1 + ring * kDomeSegments + s % kDomeSegments);
    };
    const std::uint32_t top = static_cast<std::uint32_t>(directions.size() - 1);
    int horizon = 0;
    while (kDomeRings[horizon] < 0)
        ++horizon;
    // The upper half first, so that above the water only the start of the list is drawn.
    std::vector<std::uint32_t> indices;
    for (int r = horizon; r + 1 < rings; ++r)
        for (int s = 0; s < kDomeSegments; ++s)
            indices.insert(indices.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r, s),
                                           at(r + 1, s + 1), at(r + 1, s)});
    for (int s = 0; s < kDomeSegments; ++s)
        indices.insert(indices.end(), {at(rings - 1, s), at(rings - 1, s + 1), top});
    _domeUpperCount = static_cast<int>(indices.size());
    for (int r = 0; r < horizon; ++r)
        for (int s = 0; s < kDomeSegments; ++s)
            indices.insert(indices.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r, s),
                                           at(r + 1, s + 1), at(r + 1, s)});
    for (int s = 0; s < kDomeSegments; ++s)
        indices.insert(indices.end(), {0u, at(0, s + 1), at(0, s)});
    _domeIndexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &_domeVao);
    glGenBuffers(1, &_domeVbo);
    glGenBuffers(1, &_domeIbo);
    uploadIndexed(_domeVao, _domeVbo, _domeIbo, directions, 3, indices);
}

void GlEnvironment::buildGrid(bool fine) {
    const int rings = fine ? kFineRings : kCoarseRings;
    const int segments = fine ? kFineSegments : kCoarseSegments;
    std::vector<Vector2> vertices;
    vertices.emplace_back(0, 0);
    for (int r = 1; r <= rings; ++r) {
        float t = static_cast<float>(r) / rings;
        float radius = (std::exp(kRingGrowth * t) - 1) / (std::exp(kRingGrowth) - 1);
        for (int s = 0; s < segments; ++s) {
            float a = 2 * Mathf::PI * s / segments;
            vertices.emplace_back(std::cos(a) * radius, std::sin(a) * radius);
        }
    }
    // Wedge by wedge from the centre outwards, so that the wedges in view are ranges of the list.
    std::vector<std::uint32_t> indices;
    auto at = [&](int ring, int s) {
        return static_cast<std::uint32_t>(1 + (ring - 1) * segments + (s % segments));
    };
    for (int s = 0; s < segments; ++s) {
        indices.insert(indices.end(), {0u, at(1, s), at(1, s + 1)});
        for (int r = 1; r < rings; ++r)
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s),
                                           at(r + 1, s + 1), at(r, s + 1)});
    }
    uploadIndexed(_gridVao, _gridVbo, _gridIbo, vertices, 2, indices);
    _gridIndexCount = static_cast<int>(indices.size());
    _gridSegments = segments;
    _gridFine = fine;
}

void GlEnvironment::drawSea(const Matrix4& viewProj, const GlLook& look, float radius,
                            const std::vector<Shallow>& shallows) {
    if (look.highQuality != _gridFine) buildGrid(look.highQuality);
    GlProgram& sea = look.highQuality && !look.underwater ? _seaGlints : _sea;
    sea.use();
    glUniformMatrix4fv(sea.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    setVec3(sea, "uCameraPos", look.cameraPosition);
    glUniform1f(sea.uniform("uRadius"), radius);
    glUniform1f(sea.uniform("uTime"), look.time);
    glUniform1f(sea.uniform("uFade"), kWaveFadeDistance);
    float waves[16];
    for (int i = 0; i < 4; ++i) {
        waves[i * 4 + 0] = kWaves[i].dx;
        waves[i * 4 + 1] = kWaves[i].dz;
        waves[i * 4 + 2] = kWaves[i].wavelength;
        waves[i * 4 + 3] = kWaves[i].amplitude;
    }
    glUniform4fv(sea.uniform("uWaves"), 4, waves);
    setVec3(sea, "uSunDir", look.sunDirection);
    setVec3(sea, "uSunColor", look.sunColor);
    glUniform1f(sea.uniform("uSunStrength"), glm::length(look.sunColor));
    setVec3(sea, "uSkyColor", look.skyColor);
    setVec3(sea, "uHorizonColor", look.horizonColor);
    setVec3(sea, "uWaterColor", look.waterColor);
    setVec3(sea, "uDeepColor", look.deepWaterColor);
    setVec3(sea, "uHazeColor", look.hazeColor);
    glUniform2f(sea.uniform("uHaze"), look.hazeStart, look.hazeEnd);
    float shallow[kMaxShallows * 4] = {};
    int count = 0;
    for (const Shallow& s : shallows) {
        if (count == kMaxShallows) break;
        shallow[count * 4 + 0] = s.center.x;
        shallow[count * 4 + 1] = s.center.y;
        shallow[count * 4 + 2] = s.radius;
        ++count;
    }
    glUniform4fv(sea.uniform("uShallow"), kMaxShallows, shallow);
    glUniform1i(sea.uniform("uShallowCount"), count);
    glUniform1i(sea.uniform("uBelow"), look.underwater ? 1 : 0);
    glBindVertexArray(_gridVao);
    // Only the wedges the camera can see: about a third of the disc for a level view.
    const std::vector<bool> seen = wedgesInView(viewProj, look.cameraPosition, radius);
    const int perWedge = _gridIndexCount / _gridSegments;
    for (int first = 0; first < _gridSegments;) {
        if (!seen[first]) {
            ++first;
            continue;
        }
        int end = first;
        while (end < _gridSegments && seen[end])
            ++end;
        const int count = (end - first) * perWedge;
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(first) * perWedge *
                                                     sizeof(std::uint32_t)));
        GlCounters::frame().add(count / 3);
        first = end;
    }
    glBindVertexArray(0);
}

std::vector<bool> GlEnvironment::wedgesInView(const Matrix4& viewProj, const Vector3& eye,
                                              float radius) const {
    // The view volume's planes; a wedge (the centre and its outer arc, from the lowest trough to the
    // highest crest) is hidden only when all its corners lie outside one plane.
    const Matrix4 t = glm::transpose(viewProj);
    const Vector4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    const float reach =
        radius / std::cos(Mathf::PI / static_cast<float>(_gridSegments)); // past the arc's chord
    std::vector<bool> seen(static_cast<std::size_t>(_gridSegments));
    for (int s = 0; s < _gridSegments; ++s) {
        const float a0 = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(_gridSegments);
        const float a1 = 2 * Mathf::PI * static_cast<float>(s + 1) / static_cast<float>(_gridSegments);
        const Vector2 flat[3] = {{eye.x, eye.z},
                                 {eye.x + std::cos(a0) * reach, eye.z + std::sin(a0) * reach},
                                 {eye.x + std::cos(a1) * reach, eye.z + std::sin(a1) * reach}};
        bool visible = true;
        for (const Vector4& plane : planes) {
            bool inside = false;
            for (const Vector2& f : flat)
                for (float y : {-kHighestWave, kHighestWave})
                    inside = inside || glm::dot(plane, Vector4(f.x, y, f.y, 1.0f)) >= 0;
            if (!inside) {
                visible = false;
                break;
            }
        }
        seen[static_cast<std::size_t>(s)] = visible;
    }
    return seen;
}

void GlEnvironment::drawSky(const Matrix4& viewProj, const GlLook& look, float distance) {
    _sky.use();
    glUniformMatrix4fv(_sky.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    setVec3(_sky, "uCameraPos", look.cameraPosition);
    glUniform1f(_sky.uniform("uDistance"), distance);
    setVec3(_sky, "uSunDir", look.sunDirection);
    setVec3(_sky, "uSunColor", look.sunColor);
    setVec3(_sky, "uSkyColor", look.skyColor);
    setVec3(_sky, "uHorizonColor", look.horizonColor);
    setVec3(_sky, "uHazeColor", look.hazeColor);
    glUniform1i(_sky.uniform("uBelow"), look.underwater ? 1 : 0);
    glBindVertexArray(_domeVao);
    const int count = look.underwater ? _domeIndexCount : _domeUpperCount;
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    GlCounters::frame().add(count / 3);
    if (!look.underwater && look.sunDirection.y > -kSunHalfSize) drawSun(viewProj, look, distance);
    glBindVertexArray(0);
}

void GlEnvironment::drawSun(const Matrix4& viewProj, const GlLook& look, float distance) {
    const Vector3 toSun = glm::normalize(look.sunDirection);
    const Vector3 side = std::abs(toSun.y) > 0.99f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 right = glm::normalize(glm::cross(side, toSun)) * kSunHalfSize;
    const Vector3 up = glm::cross(toSun, right);
    _sun.use();
    glUniformMatrix4fv(_sun.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    setVec3(_sun, "uCameraPos", look.cameraPosition);
    glUniform1f(_sun.uniform("uDistance"), distance);
    setVec3(_sun, "uSunDir", toSun);
    setVec3(_sun, "uSunRight", right);
    setVec3(_sun, "uSunUp", up);
    setVec3(_sun, "uSunColor", look.sunColor);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindVertexArray(_sunVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisable(GL_BLEND);
    GlCounters::frame().add(2);
}

} // namespace iw
