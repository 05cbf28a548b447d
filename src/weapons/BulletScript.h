#pragma once
// A shell in flight: a physics body thrown by a gun. It bursts on vehicles (damaging the one it
// strikes), on other objects and on the water, splashes the player's vehicle when it lands close to
// it, and bursts where it is when its lifetime runs out.
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace iw {

class BulletScript : public Component {
public:
    /// viewId of the firing vehicle, for the kill credit.
    int ownerId = 0;
    /// Shown on a hit.
    const Template* explosionPrefab = nullptr;
    /// Shown on a miss (water, scenery, lifetime over).
    const Template* explosionSmallPrefab = nullptr;
    float damage = 5.0f;
    int lifeTimeOfTheBullet = 8;
    /// Layer of the firing vehicle.
    int ignoreLayer = 0;
    /// The gun's aim point at firing (not read).
    Vector3 targetPosition{0, 0, 0};
    /// The splash is shown only this close to the player (700 for the player's own shells).
    float explosionVisibilityDistance = 300.0f;

    void visitFields(FieldVisitor& v) override;
    /// Starts the lifetime: doExplosionSmall after lifeTimeOfTheBullet seconds.
    void onEnable() override;
    void onCollisionEnter(const Collision& collision) override;
    /// Entering the sea ("Water" layer) is a miss.
    void onTriggerEnter(Collider* other) override;

    /// A hit: the explosion effect, then the shell goes.
    void doExplosion();
    /// A miss: splash damage to the player's vehicle when close, the splash effect when in sight.
    void doExplosionSmall();

    static constexpr float directHitForce = 0.7f;
    static constexpr float splashRadius = 10.0f;
    static constexpr float splashDamageFactor = 0.5f;
    static constexpr float splashForce = 0.5f;

private:
    static bool isVehicleLayer(int layer);
    /// True once the shell has burst (it is destroyed at the end of the frame).
    bool spent() const;
};

} // namespace iw
