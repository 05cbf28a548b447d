/*
 * Fills the object's ParticleSystem with specks in a ball around it, then each frame returns those
 * beyond range to the ball's surface and sets opacity by distance. start has to run first, because
 * it finds the system and derives the two distances that placing and fading use. Without a
 * ParticleSystem nothing happens.
 */
#include "vehicles/WaterParticles.h"

#include "platform/fields.h"
#include "platform/random.h"

namespace iw {

void WaterParticles::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("maxParticles", maxParticles);
    v.field("range", range);
    v.field("distanceMove", distanceMove);
    v.field("minParticleSize", minParticleSize);
    v.field("maxParticleSize", maxParticleSize);
    v.field("sizeMultiplier", sizeMultiplier);
    v.field("minParticleSpeed", minParticleSpeed);
    v.field("maxParticleSpeed", maxParticleSpeed);
    v.field("speedMultiplier", speedMultiplier);
    v.field("fadeParticles", fadeParticles);
    v.field("distanceFade", distanceFade);
}

ParticleSystem::Particle WaterParticles::newSpeck(const Vector3& at) const {
    ParticleSystem::Particle p;
    p.position = at;
    p.remainingLifetime = -1; // specks never expire
    // Each call draws anew, so the three velocity components are independent.
    auto speed = [this] { return Random::range(minParticleSpeed, maxParticleSpeed) * speedMultiplier; };
    p.velocity = Vector3(speed(), speed(), speed());
    p.size = Random::range(minParticleSize, maxParticleSize) * sizeMultiplier;
    if (ParticleSystem* system = _system.get()) p.color = system->startColor;
    return p;
}

void WaterParticles::emitAll() {
    ParticleSystem* system = _system.get();
    if (!system) return;
    const Vector3 centre = transform()->position();
    // The specks fill the inside of the ball; the default range 40 and distanceMove 0.5 give it a
    // radius of 20.
    for (int i = 0; i < maxParticles; ++i)
        system->emit(newSpeck(centre + Random::insideUnitSphere() * _distanceToMove));
}

void WaterParticles::start() {
    _distanceToMove = range * distanceMove;
    _distanceToFade = range * distanceFade;
    _system = getComponent<ParticleSystem>();
    emitAll();
}

void WaterParticles::update() {
    ParticleSystem* system = _system.get();
    if (!system) return;
    // A system cleared on surfacing gets its population back when it plays again.
    if (system->particles().empty() && system->isPlaying()) emitAll();
    const Vector3 centre = transform()->position();
    for (ParticleSystem::Particle& p : system->particles()) {
        float d = Vectors::distance(p.position, centre);
        if (d > range) {
            // Recycled specks land on the surface of the ball, where the fade reaches zero, so
            // they do not pop up in full view.
            p = newSpeck(centre + Random::onUnitSphere() * _distanceToMove);
            d = Vectors::distance(p.position, centre);
        }
        if (!fadeParticles) continue;
        float alpha = 1;
        if (d > _distanceToFade) {
            const float span = _distanceToMove - _distanceToFade;
            // With a range of 40, a fade share of 0.25 and a move share of 0.5, a speck at 15 gets
            // 1 - (15 - 10) / 10 = 0.5. When the shares are equal the span is 0, and the test
            // avoids dividing by it.
            alpha = span > 0 ? Mathf::clamp01(1 - (d - _distanceToFade) / span) : 0.0f;
        }
        p.color.a = alpha;
    }
}

} // namespace iw
