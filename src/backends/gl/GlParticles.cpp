/*
 * Simulates particles on the CPU, with one state per particle system, keyed by instance id.
 * update() ages and moves the living particles, removes the expired, emits new ones, then advances
 * the particles held by the component itself; it returns only the first group. dropUnused()
 * discards the states of systems not updated since its previous call.
 */
#include "backends/gl/GlParticles.h"

#include <algorithm>
#include <cmath>

namespace iw {

namespace {
constexpr float kGravity = 9.81f;
} // namespace

// Picks a direction around the system's local up axis, with coneAngle as the half angle in
// degrees. Equal steps in the cosine cover equal areas of the sphere: at 60 degrees cosTheta is
// spread evenly between 0.5 and 1.
Vector3 GlParticles::emissionDirection(const ParticleSystem& s) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float spread = s.coneAngle * Mathf::Deg2Rad;
    // Uniform over the spherical cap of the cone.
    float cosTheta = 1 - unit(_random) * (1 - std::cos(spread));
    // Rounding can push the difference slightly below zero, and the square root would then be NaN.
    float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    float phi = unit(_random) * 2 * Mathf::PI;
    Vector3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    return s.transform()->rotation() * local;
}

const std::vector<GlParticles::Live>& GlParticles::update(ParticleSystem& system, float dt) {
    State& st = _states[system.getInstanceID()];
    st.used = true;
    if (st.clearCount != system.clearCount()) {
        st.particles.clear();
        st.pending = 0;
        st.clearCount = system.clearCount();
    }
    Vector3 gravity(0, -kGravity * system.gravityModifier, 0);
    for (Live& p : st.particles) {
        p.age += dt;
        // Velocity changes before position, so a particle at rest already falls in its first step:
        // with dt 0.1 and a modifier of 1 it drops 0.0981.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(st.particles, [](const Live& p) { return p.age >= p.lifetime; });

    bool emitting = system.isPlaying() && (system.loop || system.time() <= system.duration);
    if (emitting && dt > 0) {
        // Carries fractions between frames: a rate of 30 at 60 frames a second adds 0.5 a frame,
        // one particle every second frame.
        st.pending += system.emissionRate * dt;
        Vector3 origin = system.transform()->position();
        while (st.pending >= 1 && static_cast<int>(st.particles.size()) < system.maxParticles) {
            st.pending -= 1;
            Live p{origin, emissionDirection(system) * system.startSpeed, system.startSize, system.startColor,
                   0,      std::max(0.01f, system.startLifetime)};
            st.particles.push_back(p);
        }
        // While the system is full the debt is capped at one particle, so no burst follows when
        // room appears.
        st.pending = std::min(st.pending, 1.0f);
    }
    // Explicitly emitted particles live in the component; they move here.
    auto& own = system.particles();
    std::vector<char> expired(own.size(), 0);
    for (std::size_t i = 0; i < own.size(); ++i) {
        ParticleSystem::Particle& p = own[i];
        p.position += p.velocity * dt;
        if (p.remainingLifetime < 0) continue; // lives until removed
        p.remainingLifetime -= dt;
        expired[i] = p.remainingLifetime <= 0;
    }
    // Compacts in place and keeps the order; kept never passes i, so no entry is overwritten
    // before it is read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < own.size(); ++i)
        if (!expired[i]) own[kept++] = own[i];
    own.resize(kept);
    return st.particles;
}

void GlParticles::dropUnused() {
    for (auto it = _states.begin(); it != _states.end();) {
        if (!it->second.used) {
            it = _states.erase(it);
        } else {
            // Cleared for the next round; update() sets it again.
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace iw
