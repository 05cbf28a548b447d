#pragma once
// The live particles of every particle system: emitted while the system plays, moved by their
// speed and gravity, and dropped when their life ends. Visual only: the renderer's own random
// numbers, so a window never changes what a run does.
#include <random>
#include <unordered_map>
#include <vector>

#include "platform/render.h"

namespace iw {

class GlParticles {
public:
    struct Live {
        Vector3 position;
        Vector3 velocity;
        float size;
        Color color;
        float age;
        float lifetime;
    };

    /// Emits and moves the particles of `system` by `dt` seconds of game time; also moves the
    /// particles emitted explicitly into the system. Returns the live ones.
    const std::vector<Live>& update(ParticleSystem& system, float dt);
    /// Forgets the systems not updated since the last call.
    void dropUnused();

private:
    struct State {
        std::vector<Live> particles;
        float pending = 0; // fractional particles owed by the emission rate
        unsigned long clearCount = 0;
        bool used = false;
    };
    Vector3 emissionDirection(const ParticleSystem& s);
    std::unordered_map<int, State> _states;
    std::minstd_rand _random{12345};
};

} // namespace iw
