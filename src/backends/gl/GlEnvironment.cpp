#include "backends/gl/GlEnvironment.h"

#include <cmath>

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
out vec3 vWorld;
out vec3 vNormal;
out float vHaze;
out float vShallow;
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
    vWorld = vec3(p.x, h, p.y);
    vNormal = normalize(vec3(-grad.x, 1.0, -grad.y));
    // Haze and the shallows change slowly across the sea: worked out per vertex, not per pixel.
    float dist = length(uCameraPos - vWorld);
    vHaze = clamp((dist - uHaze.x) / max(uHaze.y - uHaze.x, 0.001), 0.0, 1.0);
    float shallow = 0.0;
    for (int i = 0; i < 8; ++i) {
        if (i >= uShallowCount) break;
        float r = uShallow[i].z;
        shallow = max(shallow, 1.0 - smoothstep(r * 0.8, r * 1.6, length(p - uShallow[i].xy)));
    }
    vShallow = shallow;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
)";

const char* kSeaFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in float vHaze;
in float vShallow;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uWaterColor;
uniform vec3 uDeepColor;
uniform vec3 uHazeColor;
uniform int uHigh;
uniform int uBelow;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorld);
    float haze = vHaze;
    if (uBelow == 1) {
        // Seen from below: the bright underside of the surface, lost in the underwater fog.
        float up = max(dot(-n, v), 0.0);
        vec3 c = mix(uWaterColor * 1.6, uSkyColor, 0.35 * up);
        fragColor = vec4(mix(c, uHazeColor, haze), 1.0);
        return;
    }
    float cosv = max(dot(n, v), 0.0);
    float grazing = 1.0 - cosv;
    float grazing2 = grazing * grazing;
    float fresnel = 0.02 + 0.98 * grazing2 * grazing2 * grazing;
    // Looking steeply down shows the deep colour; grazing views the lighter water.
    vec3 body = mix(uWaterColor, uDeepColor, cosv);
    body = mix(body, uWaterColor * 1.5 + vec3(0.04, 0.12, 0.08), vShallow * 0.75);
    float sun = max(dot(n, uSunDir), 0.0);
    body *= 0.65 + 0.35 * sun * length(uSunColor);
    vec3 r = reflect(-v, n);
    vec3 sky = mix(uHorizonColor, uSkyColor, sqrt(clamp(r.y, 0.0, 1.0)));
    vec3 c = mix(body, sky, fresnel);
    if (uHigh == 1) c += uSunColor * pow(max(dot(r, uSunDir), 0.0), 160.0) * 1.2;
    fragColor = vec4(mix(c, uHazeColor, haze), 1.0);
}
)";

const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle over the whole screen, at the far plane.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform vec3 uHazeColor;
uniform int uBelow;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    if (uBelow == 1) {
        // Under water the murk darkens towards the depths.
        fragColor = vec4(uHazeColor * mix(0.4, 1.0, smoothstep(-0.7, 0.4, d.y)), 1.0);
        return;
    }
    vec3 c;
    if (d.y < 0.0) {
        c = uHazeColor; // the sea beyond the disc, lost in the haze
    } else {
        c = mix(uHorizonColor, uSkyColor, pow(d.y, 0.5));
        c = mix(c, uHazeColor, 1.0 - smoothstep(0.0, 0.06, d.y));
        float s = max(dot(d, uSunDir), 0.0);
        c += uSunColor * (pow(s, 900.0) * 1.5 + pow(s, 10.0) * 0.12);
    }
    fragColor = vec4(c, 1.0);
}
)";

struct Wave {
    float dx, dz, wavelength, amplitude;
};
constexpr Wave kWaves[4] = {
    {1, 0.3f, 34, 0.32f}, {-0.4f, 1, 21, 0.2f}, {0.7f, 0.7f, 13, 0.1f}, {0.2f, -1, 7.5f, 0.05f}};

void setVec3(GlProgram& p, const char* name, const Vector3& v) {
    glUniform3f(p.uniform(name), v.x, v.y, v.z);
}

} // namespace

GlEnvironment::~GlEnvironment() {
    if (_gridVbo) glDeleteBuffers(1, &_gridVbo);
    if (_gridIbo) glDeleteBuffers(1, &_gridIbo);
    if (_gridVao) glDeleteVertexArrays(1, &_gridVao);
    if (_skyVao) glDeleteVertexArrays(1, &_skyVao);
}

bool GlEnvironment::init(std::string& error) {
    if (!_sea.build("sea", kSeaVertex, kSeaFragment, error)) return false;
    if (!_sky.build("sky", kSkyVertex, kSkyFragment, error)) return false;
    glGenVertexArrays(1, &_skyVao);
    glGenVertexArrays(1, &_gridVao);
    glGenBuffers(1, &_gridVbo);
    glGenBuffers(1, &_gridIbo);
    buildGrid(true);
    return true;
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
    std::vector<std::uint32_t> indices;
    auto at = [&](int ring, int s) {
        return static_cast<std::uint32_t>(1 + (ring - 1) * segments + (s % segments));
    };
    for (int s = 0; s < segments; ++s)
        indices.insert(indices.end(), {0u, at(1, s), at(1, s + 1)});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s),
                                           at(r + 1, s + 1), at(r, s + 1)});
    glBindVertexArray(_gridVao);
    glBindBuffer(GL_ARRAY_BUFFER, _gridVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vector2)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vector2), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _gridIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    _gridIndexCount = static_cast<int>(indices.size());
    _gridFine = fine;
}

void GlEnvironment::drawSea(const Matrix4& viewProj, const GlLook& look, float radius,
                            const std::vector<Shallow>& shallows) {
    if (look.highQuality != _gridFine) buildGrid(look.highQuality);
    _sea.use();
    glUniformMatrix4fv(_sea.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    setVec3(_sea, "uCameraPos", look.cameraPosition);
    glUniform1f(_sea.uniform("uRadius"), radius);
    glUniform1f(_sea.uniform("uTime"), look.time);
    glUniform1f(_sea.uniform("uFade"), kWaveFadeDistance);
    float waves[16];
    for (int i = 0; i < 4; ++i) {
        waves[i * 4 + 0] = kWaves[i].dx;
        waves[i * 4 + 1] = kWaves[i].dz;
        waves[i * 4 + 2] = kWaves[i].wavelength;
        waves[i * 4 + 3] = kWaves[i].amplitude;
    }
    glUniform4fv(_sea.uniform("uWaves"), 4, waves);
    setVec3(_sea, "uSunDir", look.sunDirection);
    setVec3(_sea, "uSunColor", look.sunColor);
    setVec3(_sea, "uSkyColor", look.skyColor);
    setVec3(_sea, "uHorizonColor", look.horizonColor);
    setVec3(_sea, "uWaterColor", look.waterColor);
    setVec3(_sea, "uDeepColor", look.deepWaterColor);
    setVec3(_sea, "uHazeColor", look.hazeColor);
    glUniform2f(_sea.uniform("uHaze"), look.hazeStart, look.hazeEnd);
    float shallow[kMaxShallows * 4] = {};
    int count = 0;
    for (const Shallow& s : shallows) {
        if (count == kMaxShallows) break;
        shallow[count * 4 + 0] = s.center.x;
        shallow[count * 4 + 1] = s.center.y;
        shallow[count * 4 + 2] = s.radius;
        ++count;
    }
    glUniform4fv(_sea.uniform("uShallow"), kMaxShallows, shallow);
    glUniform1i(_sea.uniform("uShallowCount"), count);
    glUniform1i(_sea.uniform("uHigh"), look.highQuality ? 1 : 0);
    glUniform1i(_sea.uniform("uBelow"), look.underwater ? 1 : 0);
    glBindVertexArray(_gridVao);
    glDrawElements(GL_TRIANGLES, _gridIndexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    GlCounters::frame().add(_gridIndexCount / 3);
}

void GlEnvironment::drawSky(const Matrix4& viewProj, const GlLook& look) {
    _sky.use();
    Matrix4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(_sky.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    setVec3(_sky, "uSunDir", look.sunDirection);
    setVec3(_sky, "uSunColor", look.sunColor);
    setVec3(_sky, "uSkyColor", look.skyColor);
    setVec3(_sky, "uHorizonColor", look.horizonColor);
    setVec3(_sky, "uHazeColor", look.hazeColor);
    glUniform1i(_sky.uniform("uBelow"), look.underwater ? 1 : 0);
    glBindVertexArray(_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    GlCounters::frame().add(1);
}

} // namespace iw
