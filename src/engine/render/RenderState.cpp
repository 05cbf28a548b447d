// Plain rendering state: renderers, lights, scene look, particles, lines and the frame's figures.
#include <algorithm>

#include "engine/World.h"
#include "platform/fields.h"
#include "platform/render.h"
#include "platform/time.h"

namespace iw {

namespace {

// Keeps the state that drawing code reads, without drawing anything itself. Lights and sea
// surfaces enter static lists when enabled and leave them when disabled, and the queries filter
// those lists by the current world at the moment of asking. A SceneRenderSettings component copies
// its look into the static RenderSettings when it awakes, so the last one to awake decides the
// look. Particle systems hold a play clock and a particle list, and the visitFields methods tie
// members to their names in content.
std::vector<Ref<Light>>& enabledLights() {
    static std::vector<Ref<Light>> lights;
    return lights;
}

} // namespace

void Material::visitFields(FieldVisitor& v) {
    v.field("color", color);
    v.field("texture", texture);
    v.field("unlit", unlit);
    v.field("transparent", transparent);
}

void MeshRenderer::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("mesh", mesh);
    v.field("material", material);
    v.field("castShadows", castShadows);
}

void SpriteRenderer::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("sprite", sprite);
    v.field("color", color);
    v.field("size", size);
    v.field("billboard", billboard);
    v.field("sortingOrder", sortingOrder);
}

void Light::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("lightType", type); // "type" names the component in content
    v.field("color", color);
    v.field("intensity", intensity);
    v.field("range", range);
}

void Light::onEnable() {
    auto& list = enabledLights();
    // Drops references whose light is gone, so the list does not grow as scenes come and go.
    std::erase_if(list, [](const Ref<Light>& r) { return !r; });
    // One entry per light keeps allLights from returning the same light twice.
    if (std::none_of(list.begin(), list.end(), [this](const auto& r) { return r.get() == this; }))
        list.emplace_back(this);
}

void Light::onDisable() {
    std::erase_if(enabledLights(), [this](const Ref<Light>& r) { return !r || r.get() == this; });
}

// Returns lights in the order they were enabled. The list spans all worlds, so lights of other
// worlds are filtered out here, and without a current world the result is empty. The pointers are
// raw and should not be kept beyond the moment of use.
std::vector<Light*> Light::allLights() {
    std::vector<Light*> out;
    World* w = World::current();
    for (const Ref<Light>& r : enabledLights())
        if (Light* l = r.get();
            l && l->isAlive() && w && &l->gameObject()->world() == w && l->isActiveAndEnabled())
            out.push_back(l);
    return out;
}

// With several directional lights the one enabled longest ago wins. Disabling and enabling it
// again moves it to the back of the list, which can change the sun.
Light* Light::sun() {
    for (Light* l : allLights())
        if (l->type == Type::Directional) return l;
    return nullptr;
}

// ----- Sea surface ---------------------------------------------------------------------------

namespace {
std::vector<Ref<SeaSurface>>& enabledSurfaces() {
    static std::vector<Ref<SeaSurface>> list;
    return list;
}
} // namespace

void SeaSurface::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("seenFromBelow", seenFromBelow);
}

void SeaSurface::onEnable() {
    auto& list = enabledSurfaces();
    // Removes this surface's own old entry as well as dead ones, so the append below makes it the
    // newest in the list.
    std::erase_if(list, [this](const Ref<SeaSurface>& r) { return !r.get() || r.get() == this; });
    list.push_back(Ref<SeaSurface>(this));
}

void SeaSurface::onDisable() {
    std::erase_if(enabledSurfaces(), [this](const Ref<SeaSurface>& r) { return !r.get() || r.get() == this; });
}

SeaSurface* SeaSurface::current() {
    World* w = World::current();
    auto& list = enabledSurfaces();
    // Walks from the back, so the most recently enabled surface of the current world wins. When
    // that one is disabled, the one enabled before it takes over again.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (SeaSurface* s = it->get(); s && s->isAlive() && w && &s->gameObject()->world() == w && s->isActiveAndEnabled())
            return s;
    return nullptr;
}

// ----- Scene look ---------------------------------------------------------------------------

namespace {
// Must stay above the statics below, because they copy from it and initialisation within one file
// runs from top to bottom.
const SceneRenderSettings kDefaultLook{};
} // namespace

bool RenderSettings::fog = kDefaultLook.fog;
Color RenderSettings::fogColor = kDefaultLook.fogColor;
float RenderSettings::fogStartDistance = kDefaultLook.fogStartDistance;
float RenderSettings::fogEndDistance = kDefaultLook.fogEndDistance;
Color RenderSettings::ambientLight = kDefaultLook.ambientLight;
Color RenderSettings::skyColor = kDefaultLook.skyColor;
Color RenderSettings::horizonColor = kDefaultLook.horizonColor;
Color RenderSettings::waterColor = kDefaultLook.waterColor;
Color RenderSettings::deepWaterColor = kDefaultLook.deepWaterColor;

// Borrows a temporary component that belongs to no game object, so SceneRenderSettings::awake may
// touch nothing but its own fields and the statics.
void RenderSettings::reset() {
    SceneRenderSettings defaults;
    defaults.awake();
}

void SceneRenderSettings::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("fog", fog);
    v.field("fogColor", fogColor);
    v.field("fogStartDistance", fogStartDistance);
    v.field("fogEndDistance", fogEndDistance);
    v.field("ambientLight", ambientLight);
    v.field("skyColor", skyColor);
    v.field("horizonColor", horizonColor);
    v.field("waterColor", waterColor);
    v.field("deepWaterColor", deepWaterColor);
}

// A new look field needs a line here, one in visitFields and a static above; without the line here
// its content value never reaches RenderSettings.
void SceneRenderSettings::awake() {
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogStartDistance = fogStartDistance;
    RenderSettings::fogEndDistance = fogEndDistance;
    RenderSettings::ambientLight = ambientLight;
    RenderSettings::skyColor = skyColor;
    RenderSettings::horizonColor = horizonColor;
    RenderSettings::waterColor = waterColor;
    RenderSettings::deepWaterColor = deepWaterColor;
}

// ----- Particles ----------------------------------------------------------------------------

void ParticleSystem::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("playOnAwake", playOnAwake);
    v.field("loop", loop);
    v.field("duration", duration);
    v.field("emissionRate", emissionRate);
    v.field("maxParticles", maxParticles);
    v.field("startLifetime", startLifetime);
    v.field("startSpeed", startSpeed);
    v.field("startSize", startSize);
    v.field("startColor", startColor);
    v.field("gravityModifier", gravityModifier);
    v.field("coneAngle", coneAngle);
}

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    // Playing again while already playing keeps the old start time; call stop first to restart the
    // clock.
    if (_playing) return;
    _playing = true;
    _startedAt = Time::timeAsDouble();
}

// Particles already in the list stay there; clear is what removes them.
void ParticleSystem::stop() { _playing = false; }

void ParticleSystem::clear() {
    _particles.clear();
    // The count rises even when the list was already empty, so a clear can be noticed by comparing
    // counts.
    ++_clearCount;
}

float ParticleSystem::time() const {
    // Subtracts in double and narrows afterwards, so small steps survive in a long session. The
    // result is not wrapped at duration, and it is 0 while stopped.
    return _playing ? static_cast<float>(Time::timeAsDouble() - _startedAt) : 0.0f;
}

void ParticleSystem::emit(const Particle& p) { _particles.push_back(p); }

// ----- Lines and figures --------------------------------------------------------------------

void LineRenderer::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("positions", positions);
    v.field("useWorldSpace", useWorldSpace);
    v.field("startWidth", startWidth);
    v.field("endWidth", endWidth);
    v.field("startColor", startColor);
    v.field("endColor", endColor);
}

// One shared, writable record: callers get the same object each time, so values must be copied to
// be kept across frames.
RenderStats& RenderStats::lastFrame() {
    static RenderStats stats;
    return stats;
}

} // namespace iw
