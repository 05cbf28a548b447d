#pragma once
// A cloud of slowly drifting specks about the object that carries it (the viewer under water):
// a fixed population placed once and recycled in front of the viewer as they fall behind.
#include "platform/engine.h"
#include "platform/render.h"

namespace iw {

class WaterParticles : public Component {
public:
    int maxParticles = 4000;
    /// Specks farther than this are recycled.
    float range = 40;
    /// Share of range within which specks are placed.
    float distanceMove = 0.5f;
    float minParticleSize = 0.3f, maxParticleSize = 0.6f;
    float sizeMultiplier = 1;
    /// Range of each velocity component.
    float minParticleSpeed = 0, maxParticleSpeed = 1;
    float speedMultiplier = 1;
    bool fadeParticles = true;
    /// Share of range beyond which specks fade.
    float distanceFade = 0.5f;
    float _distanceToMove = 0;
    float _distanceToFade = 0;

    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: the distances, and maxParticles specks about the object.
    void start() override;
    /// Every frame: recycles the specks beyond range and fades them with distance.
    void update() override;

private:
    ParticleSystem::Particle newSpeck(const Vector3& at) const;
    void emitAll();
    Ref<ParticleSystem> _system;
};

} // namespace iw
