#include "backends/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include "backends/gl/GlBatch.h"
#include "backends/gl/GlCounters.h"
#include "backends/gl/GlDrawRuns.h"
#include "backends/gl/GlEnvironment.h"
#include "backends/gl/GlFont.h"
#include "backends/gl/GlGui.h"
#include "backends/gl/GlMeshCache.h"
#include "backends/gl/GlParticles.h"
#include "backends/gl/GlProgram.h"
#include "engine/World.h"
#include "engine/render/MeshLibrary.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace iw {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The loading view: the colour of the deep sea and one line of text in the middle.
constexpr Color kLoadingColor(0.04f, 0.16f, 0.25f, 1);
constexpr const char* kLoadingText = "Loading...";
// The smallest share of the screen's pixels per side that the world is drawn at.
constexpr float kMinRenderScale = 0.25f;
constexpr float kLoadingCharWidth = 8; // about the GUI font's width of a character, in pixels
constexpr const char* kFallbackMesh = "cube";
constexpr const char* kOverlayKey = "f1";
constexpr int kMaxPointLights = 4;
constexpr float kSeaShare = 0.99f;        // of the far plane covered by the sea disc
constexpr float kSkyShare = 0.999f;       // of the far plane: the sky dome's distance
// Islands drawn with at most this many cells a side: each cell is a few pixels at HIGH; the lower
// modes, which draw fewer pixels, draw fewer and larger cells too.
constexpr int kIslandCellsHigh = 96, kIslandCellsLower = 48;
// Island cells wholly below these heights are not drawn: from above, the opaque sea hides all that
// lies under its lowest trough; from below, the murk hides the deep ones.
constexpr float kIslandHiddenBelowFromAbove = -1, kIslandHiddenBelowFromUnder = -3;
constexpr float kDefaultHazeStart = 0.6f; // of the disc, when the scene has no fog
constexpr int kRadialFillSegments = 24;
constexpr Vector3 kDefaultSunDirection{0.35f, 0.8f, 0.3f};

// The light on a mesh: sun, ambient and the nearest point lights (none when built UNLIT), the
// water's tint below the surface, the haze. Per pixel for meshes in general; for terrain
// (VERTEX_LIGHT) once per triangle from its flat face, with the tint and the haze per vertex: a
// distant island's triangles cover a few pixels each, and a software rasteriser shades whole blocks
// of pixels for each of them.
const char* kMeshLight = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uHazeColor;
uniform vec3 uWaterColor;
uniform int uUnlit;
uniform vec4 uPointPos[4];   // position, range
uniform vec4 uPointColor[4]; // colour × intensity
uniform int uPointCount;
vec3 lit(vec3 c, vec3 n, vec3 world) {
#ifdef UNLIT
    return c;
#else
    if (uUnlit != 0) return c;
    vec3 light = uAmbient + uSunColor * max(dot(n, uSunDir), 0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i].xyz - world;
        float att = clamp(1.0 - length(d) / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i].rgb * att * att * max(dot(n, normalize(d)), 0.0);
    }
    return c * light;
#endif
}
// Below the surface things take on the colour of the water.
float waterTint(float height) { return clamp(-height * 0.12, 0.0, 0.8); }
vec3 shade(vec3 c, vec3 n, vec3 world, float haze) {
    c = mix(lit(c, n, world), uWaterColor, waterTint(world.y));
    return mix(c, uHazeColor, haze);
}
)";

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// One instance per mesh drawn: its placement, the inverse transpose for its normals, its tint.
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMat;
layout(location = 11) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec2 uHaze;
#ifdef VERTEX_LIGHT
flat out vec4 vColor; // the triangle's: its last vertex's
out vec2 vTintHaze;
#else
out vec4 vColor;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out float vHaze;
#endif
void main() {
    vec4 w = aModel * vec4(aPos, 1.0);
    // The haze grows slowly with the distance: per vertex is close enough.
    float haze = clamp((length(w.xyz - uCameraPos) - uHaze.x) / max(uHaze.y - uHaze.x, 0.001), 0.0, 1.0);
    vec4 base = aColor * aTint;
#ifdef VERTEX_LIGHT
    vColor = vec4(lit(base.rgb, normalize(aNormalMat * aNormal), w.xyz), base.a);
    vTintHaze = vec2(waterTint(w.y), haze);
#else
    vWorld = w.xyz;
    vHaze = haze;
    vNormal = aNormalMat * aNormal;
    vUv = aUv;
    vColor = base;
#endif
    gl_Position = uViewProj * w;
}
)";

// Built with and without TEXTURED, and with and without UNLIT: a software rasteriser would sample
// the texture for every pixel of an untextured mesh too if the choice were a uniform, and would
// work out the lights for every pixel of an unlit one (the blasts, large blended spheres and rings).
const char* kMeshFragment = R"(
out vec4 fragColor;
#ifdef VERTEX_LIGHT
flat in vec4 vColor;
in vec2 vTintHaze;
uniform vec3 uHazeColor;
uniform vec3 uWaterColor;
void main() {
    vec3 c = mix(vColor.rgb, uWaterColor, vTintHaze.x);
    fragColor = vec4(mix(c, uHazeColor, vTintHaze.y), vColor.a);
}
#else
in vec4 vColor;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in float vHaze;
#ifdef TEXTURED
uniform sampler2D uTex;
#endif
void main() {
    vec4 base = vColor;
#ifdef TEXTURED
    base *= texture(uTex, vUv);
#endif
    fragColor = vec4(shade(base.rgb, normalize(vNormal), vWorld, vHaze), base.a);
}
#endif
)";

// The scaled scene's pixels stretched over the screen: one triangle covering it, the scene's colour
// sampled with bilinear filtering.
const char* kPresentVertex = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    vUv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

const char* kPresentFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

Vector3 rgb(const Color& c) { return Vector3(c.r, c.g, c.b); }

Color mixColor(const Color& a, const Vector3& b, float t) {
    return Color(a.r + (b.x - a.r) * t, a.g + (b.y - a.g) * t, a.b + (b.z - a.b) * t, a.a);
}

Color scaleAlpha(Color c, float a) {
    c.a *= a;
    return c;
}

/// The six planes of a view volume, for sphere tests.
struct Frustum {
    std::array<Vector4, 6> planes;
    explicit Frustum(const Matrix4& m) {
        Matrix4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (Vector4& p : planes)
            p /= glm::length(Vector3(p));
    }
    bool visible(const Vector3& c, float r) const {
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -r) return false;
        return true;
    }
};

/// The per-instance data of a mesh, as the mesh shader reads it from locations 4 to 11.
struct MeshInstance {
    Matrix4 model;
    glm::mat3 normal;
    Vector4 tint;
};
static_assert(sizeof(MeshInstance) == (16 + 9 + 4) * sizeof(float), "the instance attributes are packed");
constexpr GLuint kModelLocation = 4, kModelColumns = 4;
constexpr GLuint kNormalLocation = 8, kNormalColumns = 3;
constexpr GLuint kTintLocation = 11;

/// What the scene walk found, in hierarchy order.
enum class Kind { None, Mesh, Sprite, Particles, Lines, Text, Image, Terrain };

struct Found {
    Kind kind;
    Component* component;
    int layer;
    int order; // hierarchy order
};

} // namespace

struct GlRenderer::Impl {
    GlProgram mesh, meshTextured, meshUnlit, meshUnlitTextured, terrain, present;
    GLuint presentVao = 0;
    GlBatch batch;
    GlEnvironment environment;
    GlFont font;
    GlGui gui;
    GlMeshCache meshes;
    GlParticles particles;
    struct SpriteTexture {
        unsigned texture;
        int width, height;
        std::string path;
    };
    std::unordered_map<const Sprite*, SpriteTexture> spriteTextures;
    GLuint instanceVbo = 0; // the per-instance data of the mesh runs being drawn
    std::vector<MeshInstance> instances;
    std::unordered_map<const ComponentType*, Kind> kinds;
    std::vector<Found> found;
    bool showOverlay = false;
    bool interfacePass = false; // the flat things being drawn are an orthographic camera's
    // Desktop drivers draw what they are given as it comes (a software one from each batch handed
    // over), so the frame's largest passes go first and are flushed; a phone's tile-based GPU draws
    // a whole frame at once, and a flush in the middle would cost it a second pass over its tiles.
    bool flushSeaAndSkyFirst = false;
    bool loading = false; // no camera this frame: a scene is still on its way
    std::chrono::steady_clock::time_point lastGui = std::chrono::steady_clock::now();
    double smoothedFrameMs = 0;
    float anisotropy = 1;
    // Where cameras draw: the screen, or the scaled scene target of the lower quality modes.
    int targetWidth = 1, targetHeight = 1;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;

    ~Impl() {
        for (auto& [s, t] : spriteTextures)
            glDeleteTextures(1, &t.texture);
        dropSceneTarget();
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
        if (presentVao) glDeleteVertexArrays(1, &presentVao);
    }

    // ----- The scaled scene target ----------------------------------------------------------
    // Lower quality modes draw the world into fewer pixels and stretch them over the screen; the
    // interface cameras and the GUI draw afterwards at the screen's own resolution.

    void dropSceneTarget() {
        if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
        if (sceneColor) glDeleteTextures(1, &sceneColor);
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFbo = sceneColor = sceneDepth = 0;
        sceneWidth = sceneHeight = 0;
    }

    bool bindSceneTarget(int width, int height) {
        if (width != sceneWidth || height != sceneHeight || !sceneFbo) {
            dropSceneTarget();
            glGenFramebuffers(1, &sceneFbo);
            glGenTextures(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
            glBindTexture(GL_TEXTURE_2D, sceneColor);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
            sceneWidth = width;
            sceneHeight = height;
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                dropSceneTarget();
                return false;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        targetWidth = width;
        targetHeight = height;
        return true;
    }

    /// Stretches the scene target over the screen with a textured triangle (a blit through a
    /// software driver takes a slower general path) and leaves the screen bound.
    void presentSceneTarget(int screenWidth, int screenHeight) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screenWidth, screenHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        present.use();
        glUniform1i(present.uniform("uScene"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glBindVertexArray(presentVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glEnable(GL_DEPTH_TEST);
        targetWidth = screenWidth;
        targetHeight = screenHeight;
    }

    // ----- The scene walk -------------------------------------------------------------------

    Kind kindOf(Component* c) {
        const ComponentType* t = &c->type();
        auto it = kinds.find(t);
        if (it != kinds.end()) return it->second;
        Kind k = Kind::None;
        if (dynamic_cast<MeshRenderer*>(c))
            k = Kind::Mesh;
        else if (dynamic_cast<SpriteRenderer*>(c))
            k = Kind::Sprite;
        else if (dynamic_cast<ParticleSystem*>(c))
            k = Kind::Particles;
        else if (dynamic_cast<LineRenderer*>(c))
            k = Kind::Lines;
        else if (dynamic_cast<Text*>(c))
            k = Kind::Text;
        else if (dynamic_cast<Image*>(c))
            k = Kind::Image;
        else if (const ComponentType* terrain = ComponentRegistry::find("TerrainCollider");
                 terrain && t->isA(*terrain))
            k = Kind::Terrain; // by its registered type: the physics library need not be linked here
        // Unregistered classes share one type entry; only registered ones are remembered.
        if (t != &ComponentRegistry::unregistered()) kinds[t] = k;
        return k;
    }

    void walk(GameObject* go, int& order) {
        if (!go->activeSelf() || !go->isAlive()) return;
        for (const auto& c : go->components()) {
            if (!c->enabled() || !c->isAlive()) continue;
            Kind k = kindOf(c.get());
            if (k != Kind::None) found.push_back({k, c.get(), go->layer(), order++});
        }
        for (Transform* child : go->transform()->children())
            walk(child->gameObject(), order);
    }

    void gather(World& world) {
        found.clear();
        int order = 0;
        for (GameObject* go : world.allObjects())
            if (!go->transform()->parent()) walk(go, order);
    }

    // ----- The look of the scene for one camera -----------------------------------------------

    GlLook lookFor(const Camera& cam) const {
        GlLook l;
        l.cameraPosition = cam.transform()->position();
        if (Light* sun = Light::sun()) {
            l.sunDirection = -sun->transform()->forward();
            l.sunColor = rgb(sun->color) * sun->intensity;
        } else {
            l.sunDirection = glm::normalize(kDefaultSunDirection);
            l.sunColor = Vector3(0.8f);
        }
        l.ambient = rgb(RenderSettings::ambientLight);
        l.skyColor = rgb(RenderSettings::skyColor);
        l.horizonColor = rgb(RenderSettings::horizonColor);
        l.waterColor = rgb(RenderSettings::waterColor);
        l.deepWaterColor = rgb(RenderSettings::deepWaterColor);
        float reach = cam.farClipPlane * kSeaShare;
        if (RenderSettings::fog) {
            l.hazeColor = rgb(RenderSettings::fogColor);
            l.hazeEnd = std::min(RenderSettings::fogEndDistance, reach);
            l.hazeStart = std::min(RenderSettings::fogStartDistance, l.hazeEnd * 0.9f);
        } else {
            l.hazeColor = l.horizonColor;
            l.hazeEnd = reach;
            l.hazeStart = reach * kDefaultHazeStart;
        }
        // The under-water look decides which side of the surface shows; without one, the height.
        const SeaSurface* surface = SeaSurface::current();
        l.underwater = surface ? surface->seenFromBelow : l.cameraPosition.y < 0;
        l.highQuality =
            QualitySettings::current().anisotropicFiltering != QualitySettings::AnisotropicFiltering::Disable;
        l.time = Time::time();
        return l;
    }

    // ----- Meshes -----------------------------------------------------------------------------

    unsigned spriteTexture(const Sprite* s) {
        if (!s || s->width <= 0 || s->height <= 0 ||
            s->pixels.size() < static_cast<std::size_t>(s->width) * s->height * 4)
            return 0;
        auto it = spriteTextures.find(s);
        if (it != spriteTextures.end() && it->second.width == s->width && it->second.height == s->height &&
            it->second.path == s->path)
            return it->second.texture;
        if (it != spriteTextures.end()) { // a sprite freed and another made at its address
            glDeleteTextures(1, &it->second.texture);
            spriteTextures.erase(it);
        }
        unsigned t = createRgbaTexture(s->width, s->height, s->pixels.data(), anisotropy);
        spriteTextures[s] = {t, s->width, s->height, s->path};
        return t;
    }

    struct MeshDraw {
        const GlMeshCache::GpuMesh* gpu;
        Matrix4 model;
        Color tint;
        unsigned texture;
        bool unlit;
        float distance;
    };

    void setLook(const Matrix4& viewProj, const GlLook& look) {
        setLook(meshTextured, viewProj, look);
        setLook(meshUnlit, viewProj, look);
        setLook(meshUnlitTextured, viewProj, look);
        setLook(mesh, viewProj, look);
        setLook(terrain, viewProj, look);
    }

    void setLook(GlProgram& program, const Matrix4& viewProj, const GlLook& look) {
        program.use();
        glUniformMatrix4fv(program.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(program.uniform("uSunDir"), 1, glm::value_ptr(look.sunDirection));
        glUniform3fv(program.uniform("uSunColor"), 1, glm::value_ptr(look.sunColor));
        glUniform3fv(program.uniform("uAmbient"), 1, glm::value_ptr(look.ambient));
        glUniform3fv(program.uniform("uCameraPos"), 1, glm::value_ptr(look.cameraPosition));
        glUniform3fv(program.uniform("uHazeColor"), 1, glm::value_ptr(look.hazeColor));
        glUniform2f(program.uniform("uHaze"), look.hazeStart, look.hazeEnd);
        glUniform3fv(program.uniform("uWaterColor"), 1, glm::value_ptr(look.waterColor));
        glUniform1i(program.uniform("uTex"), 0);
        // The nearest point lights.
        std::vector<Light*> points;
        for (Light* l : Light::allLights())
            if (l->type == Light::Type::Point) points.push_back(l);
        std::sort(points.begin(), points.end(), [&](Light* a, Light* b) {
            return glm::distance(a->transform()->position(), look.cameraPosition) <
                   glm::distance(b->transform()->position(), look.cameraPosition);
        });
        float pos[kMaxPointLights * 4] = {}, col[kMaxPointLights * 4] = {};
        int n = std::min<int>(kMaxPointLights, static_cast<int>(points.size()));
        for (int i = 0; i < n; ++i) {
            Vector3 p = points[i]->transform()->position();
            pos[i * 4] = p.x, pos[i * 4 + 1] = p.y, pos[i * 4 + 2] = p.z,
                    pos[i * 4 + 3] = std::max(0.01f, points[i]->range);
            col[i * 4] = points[i]->color.r * points[i]->intensity;
            col[i * 4 + 1] = points[i]->color.g * points[i]->intensity;
            col[i * 4 + 2] = points[i]->color.b * points[i]->intensity;
        }
        glUniform4fv(program.uniform("uPointPos"), kMaxPointLights, pos);
        glUniform4fv(program.uniform("uPointColor"), kMaxPointLights, col);
        glUniform1i(program.uniform("uPointCount"), n);
    }

    /// What meshes must share to be drawn in one call.
    struct MeshKey {
        const GlMeshCache::GpuMesh* gpu;
        unsigned texture;
        bool unlit;
        bool operator==(const MeshKey&) const = default;
    };

    /// Points the instance attributes of the bound mesh at the instances from `first` on.
    static void bindInstances(std::size_t first) {
        auto at = [first](std::size_t offset) {
            return reinterpret_cast<void*>(first * sizeof(MeshInstance) + offset);
        };
        constexpr GLsizei stride = sizeof(MeshInstance);
        for (GLuint i = 0; i < kModelColumns; ++i) {
            glEnableVertexAttribArray(kModelLocation + i);
            glVertexAttribPointer(kModelLocation + i, 4, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(MeshInstance, model) + i * sizeof(Vector4)));
            glVertexAttribDivisor(kModelLocation + i, 1);
        }
        for (GLuint i = 0; i < kNormalColumns; ++i) {
            glEnableVertexAttribArray(kNormalLocation + i);
            glVertexAttribPointer(kNormalLocation + i, 3, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(MeshInstance, normal) + i * sizeof(Vector3)));
            glVertexAttribDivisor(kNormalLocation + i, 1);
        }
        glEnableVertexAttribArray(kTintLocation);
        glVertexAttribPointer(kTintLocation, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, tint)));
        glVertexAttribDivisor(kTintLocation, 1);
    }

    /// Where meshes are lit: per pixel, or per vertex (terrain).
    enum class Lighting { PerPixel, PerVertex };

    /// Draws `draws` in runs of the same mesh, texture and lighting, one instanced call per run:
    /// in any order for opaque meshes, in the given order for blended ones.
    void drawMeshes(const std::vector<MeshDraw>& draws, bool forceUnlit, GlDrawRuns<MeshKey>::Order order,
                    Lighting lighting = Lighting::PerPixel) {
        if (draws.empty()) return;
        std::vector<MeshKey> keys;
        keys.reserve(draws.size());
        for (const MeshDraw& d : draws)
            keys.push_back({d.gpu, d.texture, d.unlit || forceUnlit});
        const auto runs = GlDrawRuns<MeshKey>::group(keys, order);
        instances.clear();
        for (const auto& run : runs)
            for (std::size_t i : run.items) {
                const MeshDraw& d = draws[i];
                instances.push_back({d.model, glm::inverseTranspose(glm::mat3(d.model)),
                                     Vector4(d.tint.r, d.tint.g, d.tint.b, d.tint.a)});
            }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)),
                     instances.data(), GL_STREAM_DRAW);
        std::size_t first = 0;
        const GlProgram* active = nullptr;
        for (const auto& run : runs) {
            const MeshKey& k = run.key;
            GlProgram& program =
                lighting == Lighting::PerVertex ? terrain : meshProgram(k.texture != 0, k.unlit);
            if (&program != active) {
                program.use();
                active = &program;
            }
            glUniform1i(program.uniform("uUnlit"), k.unlit ? 1 : 0);
            if (k.texture) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, k.texture);
            }
            glBindVertexArray(k.gpu->vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            bindInstances(first);
            const auto count = static_cast<GLsizei>(run.items.size());
            if (k.gpu->indexCount > 0)
                glDrawElementsInstanced(GL_TRIANGLES, k.gpu->indexCount, GL_UNSIGNED_INT, nullptr, count);
            else
                glDrawArraysInstanced(GL_TRIANGLES, 0, k.gpu->vertexCount, count);
            const int corners = k.gpu->indexCount > 0 ? k.gpu->indexCount : k.gpu->vertexCount;
            GlCounters::frame().add(static_cast<long>(corners / 3) * count);
            first += run.items.size();
        }
    }

    GlProgram& meshProgram(bool textured, bool unlit) {
        if (unlit) return textured ? meshUnlitTextured : meshUnlit;
        return textured ? meshTextured : mesh;
    }

    const MeshData* meshData(const MeshRenderer& r) {
        const MeshData* data = MeshLibrary::get(r.mesh);
        return data ? data : MeshLibrary::get(kFallbackMesh);
    }

    // ----- Flat things ------------------------------------------------------------------------

    /// The axes of a flat thing: its own, or the camera's for billboards; turned round when its
    /// face is away from the camera so that it always reads the right way.
    struct Axes {
        Vector3 origin, right, up;
    };

    static Axes axesFor(const Transform* t, bool billboard, const Camera& cam) {
        Vector3 scale = t->lossyScale();
        Axes a{t->position(), t->right() * scale.x, t->up() * scale.y};
        if (billboard) {
            a.right = cam.transform()->right() * std::abs(scale.x);
            a.up = cam.transform()->up() * std::abs(scale.y);
        } else if (!cam.orthographic && glm::dot(a.right, cam.transform()->right()) < 0) {
            a.right = -a.right;
        }
        return a;
    }

    /// The axes moved so that their origin is the centre of a block of `size` whose `anchor` point
    /// is at the original origin.
    static Axes anchored(Axes a, UI::Anchor anchor, const Vector2& size) {
        const Vector2 c = UI::centerFromAnchor(anchor, size);
        a.origin += a.right * c.x + a.up * c.y;
        return a;
    }

    void flatQuad(const Axes& a, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
                  std::uint32_t color) {
        Vector3 p[4] = {a.origin + a.right * min.x + a.up * min.y, a.origin + a.right * max.x + a.up * min.y,
                        a.origin + a.right * max.x + a.up * max.y, a.origin + a.right * min.x + a.up * max.y};
        Vector2 uv[4] = {{uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMin.y}};
        batch.quad(p, uv, color);
    }

    void drawPicture(const Axes& a, const Sprite* sprite, const Color& color, Vector2 size,
                     Image::FillMethod fill, float amount) {
        unsigned tex = spriteTexture(sprite);
        Vector2 uvMin(0, 0), uvMax(1, 1);
        if (tex)
            batch.setTexture(tex, GlBatch::Texture::Colour);
        else
            uvMin = uvMax = plainColour();
        std::uint32_t c = packColor(color);
        Vector2 h = size * 0.5f;
        amount = Mathf::clamp01(amount);
        switch (fill) {
        case Image::FillMethod::None:
            flatQuad(a, -h, h, uvMin, uvMax, c);
            break;
        case Image::FillMethod::Horizontal:
            if (amount > 0)
                flatQuad(a, -h, {-h.x + size.x * amount, h.y}, uvMin,
                         {uvMin.x + (uvMax.x - uvMin.x) * amount, uvMax.y}, c);
            break;
        case Image::FillMethod::Vertical:
            if (amount > 0)
                flatQuad(a, -h, {h.x, -h.y + size.y * amount},
                         {uvMin.x, uvMax.y - (uvMax.y - uvMin.y) * amount}, uvMax, c);
            break;
        case Image::FillMethod::Radial: {
            // A pie clockwise from the top, as a fan of degenerate quads.
            int segments = static_cast<int>(std::ceil(kRadialFillSegments * amount));
            for (int i = 0; i < segments; ++i) {
                float a0 = 2 * Mathf::PI * amount * i / segments,
                      a1 = 2 * Mathf::PI * amount * (i + 1) / segments;
                auto at = [&](float ang) { return Vector2(std::sin(ang) * h.x, std::cos(ang) * h.y); };
                Vector2 q0 = at(a0), q1 = at(a1);
                auto uvAt = [&](Vector2 q) {
                    return Vector2(uvMin.x + (q.x / size.x + 0.5f) * (uvMax.x - uvMin.x),
                                   uvMin.y + (0.5f - q.y / size.y) * (uvMax.y - uvMin.y));
                };
                Vector3 p[4] = {a.origin, a.origin + a.right * q0.x + a.up * q0.y,
                                a.origin + a.right * q1.x + a.up * q1.y,
                                a.origin + a.right * q1.x + a.up * q1.y};
                Vector2 uv[4] = {uvAt({0, 0}), uvAt(q0), uvAt(q1), uvAt(q1)};
                batch.quad(p, uv, c);
            }
            break;
        }
        }
    }

    /// Plain colour quads: in the interface, where they are large, drawn without a texture; in the
    /// world, where they lie between particles, as the full-colour centre of the particles' disc so
    /// that they share its calls. Returns the texture coordinate of all their corners.
    Vector2 plainColour() {
        if (interfacePass)
            batch.setSolid();
        else
            batch.setDisc();
        return Vector2(0, 0);
    }

    void drawText(const Text& t, const Axes& a) {
        if (!font.hasGlyphs() || t.text.empty()) return;
        batch.setTexture(font.texture(), GlBatch::Texture::Coverage);
        // Lines of coloured runs.
        struct Piece {
            std::vector<std::uint32_t> codes;
            std::uint32_t color;
        };
        std::vector<std::vector<Piece>> lines(1);
        for (const TextRun& run : parseColorMarkup(t.text, t.color)) {
            std::uint32_t color = packColor(run.color);
            std::vector<std::uint32_t> codes = decodeUtf8(run.text);
            Piece piece{{}, color};
            for (std::uint32_t cp : codes) {
                if (cp == '\n') {
                    lines.back().push_back(piece);
                    piece.codes.clear();
                    lines.emplace_back();
                } else {
                    piece.codes.push_back(cp);
                }
            }
            lines.back().push_back(piece);
        }
        const float scale = t.fontSize / font.lineHeight();
        const float total = font.lineHeight() * static_cast<float>(lines.size());
        std::vector<float> widths(lines.size(), 0.0f);
        for (std::size_t li = 0; li < lines.size(); ++li)
            for (const Piece& p : lines[li])
                for (std::uint32_t cp : p.codes)
                    if (const GlFont::Glyph* g = font.glyph(cp)) widths[li] += g->advance;
        const float blockWidth = *std::max_element(widths.begin(), widths.end());
        // The block is centred on the origin, then moved so that its anchor point is there.
        const Vector2 shift = UI::centerFromAnchor(t.anchor, Vector2(blockWidth, total));
        const float alignShare = t.alignment == Text::Alignment::Left     ? 0.0f
                                 : t.alignment == Text::Alignment::Center ? 0.5f
                                                                          : 1.0f;
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const float width = widths[li];
            float pen = shift.x - blockWidth / 2 + (blockWidth - width) * alignShare;
            float baseline = font.ascent() + font.lineHeight() * static_cast<float>(li);
            for (const Piece& p : lines[li]) {
                for (std::uint32_t cp : p.codes) {
                    const GlFont::Glyph* g = font.glyph(cp);
                    if (!g) continue;
                    if (g->x1 > g->x0) {
                        Vector2 min((pen + g->x0) * scale, (shift.y + total / 2 - (baseline + g->y1)) * scale);
                        Vector2 max((pen + g->x1) * scale, (shift.y + total / 2 - (baseline + g->y0)) * scale);
                        flatQuad(a, min, max, {g->u0, g->v0}, {g->u1, g->v1}, p.color);
                    }
                    pen += g->advance;
                }
            }
        }
    }

    void drawParticles(ParticleSystem& s, const Camera& cam, const GlLook& look, float dt) {
        const auto& live = particles.update(s, dt);
        if (live.empty() && s.particles().empty()) return;
        batch.setDisc();
        Vector3 right = cam.transform()->right(), up = cam.transform()->up();
        const Vector2 uv[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        auto emit = [&](const Vector3& pos, float size, Color color) {
            float d = glm::distance(pos, look.cameraPosition);
            float haze = Mathf::clamp01((d - look.hazeStart) / std::max(1.0f, look.hazeEnd - look.hazeStart));
            if (haze >= 1) return;
            color = mixColor(color, look.hazeColor, haze);
            Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
            Vector3 p[4] = {pos - r - u, pos + r - u, pos + r + u, pos - r + u};
            batch.quad(p, uv, packColor(color));
        };
        for (const GlParticles::Live& p : live) {
            float life = p.age / p.lifetime;
            float fade = life > 0.7f ? (1 - life) / 0.3f : 1.0f;
            emit(p.position, std::abs(p.size), scaleAlpha(p.color, fade));
        }
        for (const ParticleSystem::Particle& p : s.particles())
            emit(p.position, std::abs(p.size), p.color);
    }

    void drawLines(const LineRenderer& l, const Camera& cam) {
        if (l.positions.size() < 2) return;
        const Vector2 w = plainColour();
        Vector2 uv[4] = {w, w, w, w};
        Vector3 eye = cam.transform()->position();
        const Transform* t = l.transform();
        std::size_t n = l.positions.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            Vector3 a = l.useWorldSpace ? l.positions[i] : t->transformPoint(l.positions[i]);
            Vector3 b = l.useWorldSpace ? l.positions[i + 1] : t->transformPoint(l.positions[i + 1]);
            float fa = static_cast<float>(i) / (n - 1), fb = static_cast<float>(i + 1) / (n - 1);
            Vector3 dir = b - a;
            Vector3 side = glm::cross(dir, eye - (a + b) * 0.5f);
            if (glm::dot(side, side) < 1e-12f) continue;
            side = glm::normalize(side);
            float wa = Mathf::lerp(l.startWidth, l.endWidth, fa) * 0.5f,
                  wb = Mathf::lerp(l.startWidth, l.endWidth, fb) * 0.5f;
            auto colorAt = [&](float f) {
                return packColor(Color(Mathf::lerp(l.startColor.r, l.endColor.r, f),
                                       Mathf::lerp(l.startColor.g, l.endColor.g, f),
                                       Mathf::lerp(l.startColor.b, l.endColor.b, f),
                                       Mathf::lerp(l.startColor.a, l.endColor.a, f)));
            };
            std::uint32_t ca = colorAt(fa), cb = colorAt(fb);
            Vector3 p[4] = {a - side * wa, a + side * wa, b + side * wb, b - side * wb};
            batch.quad(p, uv, {ca, ca, cb, cb});
        }
    }

    // ----- One camera ---------------------------------------------------------------------------

    static bool sees(const Camera& cam, int layer) { return (cam.cullingMask >> layer) & 1; }

    void drawFlat(const Found& f, const Camera& cam, const GlLook& look, float dt) {
        switch (f.kind) {
        case Kind::Text: {
            auto* t = static_cast<Text*>(f.component);
            drawText(*t, axesFor(t->transform(), t->billboard, cam));
            break;
        }
        case Kind::Image: {
            auto* i = static_cast<Image*>(f.component);
            drawPicture(anchored(axesFor(i->transform(), i->billboard, cam), i->anchor, i->size), i->sprite,
                        i->color, i->size, i->fillMethod, i->fillAmount);
            break;
        }
        case Kind::Sprite: {
            auto* s = static_cast<SpriteRenderer*>(f.component);
            drawPicture(axesFor(s->transform(), s->billboard, cam), s->sprite, s->color, s->size,
                        Image::FillMethod::None, 1);
            break;
        }
        case Kind::Particles:
            drawParticles(*static_cast<ParticleSystem*>(f.component), cam, look, dt);
            break;
        case Kind::Lines:
            drawLines(*static_cast<LineRenderer*>(f.component), cam);
            break;
        default:
            break;
        }
    }

    static int sortingOrderOf(const Found& f) {
        if (f.kind == Kind::Image) return static_cast<Image*>(f.component)->sortingOrder;
        if (f.kind == Kind::Sprite) return static_cast<SpriteRenderer*>(f.component)->sortingOrder;
        return 0;
    }

    void drawCamera(Camera& cam, float dt, bool& particlesMoved) {
        glViewport(0, 0, targetWidth, targetHeight);
        const bool withEnvironment = !cam.orthographic && !cam.clearDepthOnly;
        const GlLook look = lookFor(cam);
        glDepthMask(GL_TRUE);
        if (cam.clearDepthOnly) {
            // An interface camera draws without the depth test: nothing of it reads the depth.
            if (!cam.orthographic) glClear(GL_DEPTH_BUFFER_BIT);
        } else {
            // With the sea and sky, what neither covers lies below the horizon: the haze.
            const Vector3 clear = withEnvironment ? look.hazeColor : rgb(cam.backgroundColor);
            glClearColor(clear.x, clear.y, clear.z, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        const Matrix4 viewProj = cam.projectionMatrix() * cam.viewMatrix();
        const Frustum frustum(viewProj);
        const Vector3 eye = look.cameraPosition;

        // Sort what this camera sees: opaque meshes front to back, the rest back to front (world)
        // or in sorting and hierarchy order (orthographic interface).
        std::vector<MeshDraw> opaque, blended;
        std::vector<std::pair<const Found*, float>> flats;
        std::vector<GlEnvironment::Shallow> shallows;
        std::vector<MeshDraw> islands;
        for (const Found& f : found) {
            if (!sees(cam, f.layer)) continue;
            if (f.kind == Kind::Mesh) {
                auto* r = static_cast<MeshRenderer*>(f.component);
                const MeshData* data = meshData(*r);
                if (!data) continue;
                const GlMeshCache::GpuMesh& gpu = meshes.get(*data);
                if (!gpu.vao) continue;
                Matrix4 model = r->transform()->localToWorldMatrix();
                Vector3 scale = r->transform()->lossyScale();
                float maxScale = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
                Vector3 center = Vector3(model * Vector4(gpu.center, 1.0f));
                if (!frustum.visible(center, gpu.radius * maxScale)) continue;
                MeshDraw d{&gpu,
                           model,
                           r->material.color,
                           spriteTexture(r->material.texture),
                           r->material.unlit,
                           glm::distance(center, eye)};
                bool transparent = r->material.transparent || r->material.color.a < 1;
                (transparent ? blended : opaque).push_back(d);
            } else if (f.kind == Kind::Terrain) {
                if (!withEnvironment) continue;
                auto* t = static_cast<TerrainCollider*>(f.component);
                const GlMeshCache::GpuMesh* gpu = meshes.terrain(
                    *t, look.highQuality ? kIslandCellsHigh : kIslandCellsLower,
                    look.underwater ? kIslandHiddenBelowFromUnder : kIslandHiddenBelowFromAbove);
                if (!gpu) continue;
                Matrix4 model = glm::translate(Matrix4(1.0f), t->transform()->position()) *
                                glm::mat4_cast(t->transform()->rotation());
                Vector3 center = Vector3(model * Vector4(gpu->center, 1.0f));
                shallows.push_back({Vector2(center.x, center.z), gpu->radius * 0.6f});
                if (!frustum.visible(center, gpu->radius)) continue;
                islands.push_back({gpu, model, Color::white(), 0, false, glm::distance(center, eye)});
            } else {
                Vector3 p = f.component->transform()->position();
                if (cam.orthographic) {
                    // The interface plane: only what lies between the camera's clipping planes.
                    float depth = glm::dot(p - eye, cam.transform()->forward());
                    if (depth < cam.nearClipPlane || depth > cam.farClipPlane) continue;
                }
                flats.emplace_back(&f, cam.orthographic ? 0.0f : glm::distance(p, eye));
            }
        }

        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        if (cam.orthographic)
            glDisable(GL_DEPTH_TEST);
        else
            glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        setLook(viewProj, look);
        std::sort(opaque.begin(), opaque.end(),
                  [](const MeshDraw& a, const MeshDraw& b) { return a.distance < b.distance; });
        auto drawOpaque = [&] {
            // Every mesh's faces point out of its shape and islands are height fields seen from
            // above, so faces turned away from the camera are hidden: the rasteriser need not visit
            // them. (World space is left-handed: a face towards the camera winds clockwise on screen.)
            if (!cam.orthographic) {
                glFrontFace(GL_CW);
                glEnable(GL_CULL_FACE);
            }
            drawMeshes(opaque, cam.orthographic, GlDrawRuns<MeshKey>::Order::Any);
            drawMeshes(islands, false, GlDrawRuns<MeshKey>::Order::Any, Lighting::PerVertex);
            glDisable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
        };
        auto drawEnvironment = [&] {
            environment.drawSea(viewProj, look, cam.farClipPlane * kSeaShare, shallows);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            environment.drawSky(viewProj, look, cam.farClipPlane * kSkyShare);
            glDepthFunc(GL_LESS);
            glDepthMask(GL_TRUE);
        };
        if (!withEnvironment) {
            drawOpaque();
        } else if (flushSeaAndSkyFirst) {
            // The sea and the sky are most of the frame's pixels: handed over first, they are being
            // drawn while the meshes' vertices are still worked out, and the meshes while the flat
            // things and the interface are. (What lies under the meshes is drawn over: a few per
            // cent of the pixels.)
            drawEnvironment();
            glFlush();
            drawOpaque();
            glFlush();
        } else {
            // Opaque meshes first, front to back, so the sea and the sky skip the pixels they cover.
            drawOpaque();
            drawEnvironment();
        }

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        if (!blended.empty()) {
            setLook(viewProj, look);
            std::sort(blended.begin(), blended.end(),
                      [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
            drawMeshes(blended, cam.orthographic, GlDrawRuns<MeshKey>::Order::Kept);
        }
        glBindVertexArray(0);
        if (cam.orthographic) {
            std::stable_sort(flats.begin(), flats.end(), [](const auto& a, const auto& b) {
                return sortingOrderOf(*a.first) < sortingOrderOf(*b.first);
            });
        } else {
            // Back to front in half-metre steps; equal steps keep sorting and hierarchy order, so a
            // bar's fill stays over its background.
            std::stable_sort(flats.begin(), flats.end(), [](const auto& a, const auto& b) {
                int da = static_cast<int>(a.second * 2), db = static_cast<int>(b.second * 2);
                if (da != db) return da > db;
                return sortingOrderOf(*a.first) < sortingOrderOf(*b.first);
            });
        }
        interfacePass = cam.orthographic;
        batch.begin(viewProj);
        for (const auto& [f, distance] : flats) {
            // Particles move once per frame, even when two cameras see them.
            float step = f->kind == Kind::Particles && particlesMoved ? 0.0f : dt;
            drawFlat(*f, cam, look, step);
        }
        batch.flush();
        for (const auto& [f, distance] : flats)
            if (f->kind == Kind::Particles) particlesMoved = true;
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
};

GlRenderer::GlRenderer() : _impl(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string& error) {
    Impl& m = *_impl;
    switch (QualitySettings::current().anisotropicFiltering) {
    case QualitySettings::AnisotropicFiltering::Disable:
        m.anisotropy = 1;
        break;
    case QualitySettings::AnisotropicFiltering::Enable:
        m.anisotropy = 4;
        break;
    case QualitySettings::AnisotropicFiltering::ForceEnable:
        m.anisotropy = 16;
        break;
    }
    const std::string perVertex = std::string("#define VERTEX_LIGHT 1\n") + kMeshLight;
    if (!m.mesh.build("mesh", kMeshVertex, kMeshLight + std::string(kMeshFragment), error)) return false;
    if (!m.meshTextured.build("mesh", kMeshVertex,
                              std::string("#define TEXTURED 1\n") + kMeshLight + kMeshFragment, error))
        return false;
    const std::string unlit = std::string("#define UNLIT 1\n") + kMeshLight;
    if (!m.meshUnlit.build("mesh", kMeshVertex, unlit + kMeshFragment, error)) return false;
    if (!m.meshUnlitTextured.build("mesh", kMeshVertex, "#define TEXTURED 1\n" + unlit + kMeshFragment,
                                   error))
        return false;
    if (!m.terrain.build("terrain", perVertex + kMeshVertex,
                         "#define VERTEX_LIGHT 1\n" + std::string(kMeshFragment), error))
        return false;
    glGenBuffers(1, &m.instanceVbo);
    m.flushSeaAndSkyFirst = epoxy_is_desktop_gl();
    if (!m.present.build("present", kPresentVertex, kPresentFragment, error)) return false;
    glGenVertexArrays(1, &m.presentVao);
    if (!m.batch.init(error)) return false;
    if (!m.environment.init(error)) return false;
    m.font.load(kFontPath);
    if (!m.gui.init(kFontPath, error)) return false;
    return true;
}

void GlRenderer::render(World& world) {
    Impl& m = *_impl;
    GlCounters::frame() = GlCounters{};
    m.gather(world);
    std::vector<Camera*> cameras = Camera::allCameras();
    m.loading = cameras.empty();
    if (m.loading) {
        // Between scenes (the first frames of all) nothing can be seen yet: the loading view.
        glViewport(0, 0, std::max(1, Screen::width()), std::max(1, Screen::height()));
        glClearColor(kLoadingColor.r, kLoadingColor.g, kLoadingColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (QualitySettings::current().antiAliasing > 0 && epoxy_is_desktop_gl()) glEnable(GL_MULTISAMPLE);
    bool particlesMoved = false;
    float dt = Time::deltaTime();
    const int width = std::max(1, Screen::width()), height = std::max(1, Screen::height());
    m.targetWidth = width;
    m.targetHeight = height;
    // The world's cameras come before the interface's; only then can the world be drawn scaled.
    const float scale = std::clamp(QualitySettings::current().renderScale, kMinRenderScale, 1.0f);
    const auto firstInterface = std::find_if(cameras.begin(), cameras.end(), [](Camera* c) { return c->orthographic; });
    const bool worldFirst = std::none_of(firstInterface, cameras.end(), [](Camera* c) { return !c->orthographic; });
    bool scaled = scale < 1.0f && worldFirst && firstInterface != cameras.begin() &&
                  m.bindSceneTarget(std::max(1, static_cast<int>(width * scale)),
                                    std::max(1, static_cast<int>(height * scale)));
    for (Camera* cam : cameras) {
        if (scaled && cam->orthographic) {
            m.presentSceneTarget(width, height);
            scaled = false;
        }
        m.drawCamera(*cam, dt, particlesMoved);
    }
    if (scaled) m.presentSceneTarget(width, height);
    m.meshes.dropUnusedTerrains();
    m.particles.dropUnused();
    RenderStats& stats = RenderStats::lastFrame();
    stats.drawCalls = GlCounters::frame().drawCalls;
    stats.triangles = GlCounters::frame().triangles;
}

void GlRenderer::drawGui() {
    Impl& m = *_impl;
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - m.lastGui).count();
    m.lastGui = now;
    m.smoothedFrameMs = m.smoothedFrameMs <= 0 ? ms : m.smoothedFrameMs * 0.9 + ms * 0.1;
    std::string overlay;
#ifdef IRONWAKE_DEVELOPMENT
    if (Input::getKeyDown(kOverlayKey)) m.showOverlay = !m.showOverlay;
    if (m.showOverlay) {
        char line[160];
        const RenderStats& s = RenderStats::lastFrame();
        std::snprintf(line, sizeof line, "%.1f fps  %.1f ms  %ld draws  %ld triangles",
                      1000.0 / std::max(0.01, m.smoothedFrameMs), m.smoothedFrameMs, s.drawCalls,
                      s.triangles);
        overlay = line;
    }
#endif
    if (m.loading) {
        const Vector2 textSize(kLoadingCharWidth * std::strlen(kLoadingText), kLoadingCharWidth * 2);
        GUI::frameCommands().push_back({GUI::Command::Kind::Label,
                                        Vector2(Screen::width(), Screen::height()) * 0.5f - textSize * 0.5f,
                                        textSize, kLoadingText, Color(0.85f, 0.92f, 0.96f, 1)});
    }
    long drawsBefore = GlCounters::frame().drawCalls, trianglesBefore = GlCounters::frame().triangles;
    m.gui.draw(std::max(1, Screen::width()), std::max(1, Screen::height()), static_cast<float>(ms / 1000.0),
               overlay, [&m](const Sprite* s) { return m.spriteTexture(s); });
    RenderStats& stats = RenderStats::lastFrame();
    stats.drawCalls += GlCounters::frame().drawCalls - drawsBefore;
    stats.triangles += GlCounters::frame().triangles - trianglesBefore;
}

void GlRenderer::finish() { glFinish(); }

bool GlRenderer::saveScreenshot(const std::string& pngPath) {
    const int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows start at the bottom; PNG rows at the top. The alpha channel is dropped.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                rgb[(static_cast<std::size_t>(y) * w + x) * 3 + k] =
                    rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4 + k];
    if (!stbi_write_png(pngPath.c_str(), w, h, 3, rgb.data(), w * 3)) {
        Debug::log("screenshot: cannot write " + pngPath);
        return false;
    }
    return true;
}

} // namespace iw
