#include "vehicles/WakeEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/fields.h"
#include "platform/physics.h"
#include "vehicles/HullFrame.h"

namespace iw {

namespace {
constexpr float kDefaultLength = 40;
constexpr float kWaterline = 0.3f;
constexpr int kMaxFoam = 260;
constexpr int kMaxSpray = 160;

ParticleSystem* emitter(GameObject& owner, const char* name, const Vector3& local, const Vector3& euler) {
    GameObject* o = GameObject::create(name);
    o->setLayer(owner.layer());
    o->transform()->setParent(owner.transform(), false);
    o->transform()->setLocalPosition(local);
    o->transform()->setLocalRotation(Rotations::euler(euler));
    auto* p = o->addComponent<ParticleSystem>();
    p->emissionRate = 0;
    return p;
}
} // namespace

void WakeEffect::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("fullSpeed", fullSpeed);
    v.field("wakeRate", wakeRate);
    v.field("wakeLifetime", wakeLifetime);
    v.field("sprayRate", sprayRate);
    v.field("fullTurnRate", fullTurnRate);
    v.field("surfaceDepth", surfaceDepth);
}

float WakeEffect::hullLength() const {
    // The longest collider of the hull gives its length; a hull without one gets a typical ship's.
    float length = 0;
    for (BoxCollider* box : getComponentsInChildren<BoxCollider>(true))
        if (!box->isTrigger()) length = std::max(length, box->size().z * box->transform()->lossyScale().z);
    return length > 1 ? length : kDefaultLength;
}

void WakeEffect::start() {
    _length = hullLength();
    const float half = _length * 0.5f;
    // The foam leaves the stern flat and aft; the spray goes up and out ahead of the bow.
    ParticleSystem* foam = emitter(*gameObject(), "Wake", {0, kWaterline, -half}, {-90, 0, 0});
    foam->startLifetime = wakeLifetime;
    foam->startSpeed = 1.2f;
    foam->startSize = std::clamp(_length * 0.16f, 2.0f, 9.0f);
    foam->startColor = Color(0.82f, 0.9f, 0.95f, 0.2f);
    foam->coneAngle = 55;
    foam->maxParticles = kMaxFoam;
    _wake = foam;
    ParticleSystem* drops =
        emitter(*gameObject(), "BowSpray", {0, kWaterline + 0.6f, half * 0.92f}, {35, 0, 0});
    drops->startLifetime = 1.1f;
    drops->startSpeed = 5;
    drops->startSize = std::clamp(_length * 0.035f, 0.6f, 2.2f);
    drops->startColor = Color(1, 1, 1, 0.65f);
    drops->coneAngle = 50;
    drops->gravityModifier = 1;
    drops->maxParticles = kMaxSpray;
    _spray = drops;
}

// The bow from the rotation's products alone (HullFrame's, forward()'s to the bit for a finite
// rotation), not through a rotation of (0, 0, 1) by the whole formula.
float WakeEffect::headway(const Vector3& velocity, const Quaternion& q) {
    return std::max(0.0f, glm::dot(velocity, HullFrame::of(q).bow));
}

void WakeEffect::update() {
    ParticleSystem* foam = _wake.get();
    ParticleSystem* drops = _spray.get();
    if (!foam || !drops) return;
    Rigidbody* body = _body.get();
    if (!body) _body = body = getComponent<Rigidbody>(); // looked up again only while there is none
    const Vector3 velocity = body ? body->velocity() : Vector3(0, 0, 0);
    const float turn = body ? std::fabs(body->angularVelocity().y) : 0.0f;
    const Transform* hull = transform();
    const bool atSurface = hull->position().y > -surfaceDepth;
    // Only headway makes a wake: sliding sideways or backing makes little.
    const float share = atSurface ? Mathf::clamp01(headway(velocity, hull->rotation()) / fullSpeed) : 0.0f;
    const float turning = Mathf::clamp01(turn / fullTurnRate);
    foam->emissionRate = wakeRate * share;
    drops->emissionRate = sprayRate * share * share * (1 + turning);
    drops->startSpeed = 3 + 6 * share;
}

} // namespace iw
