/*
 * Enters the weapon components in ComponentRegistry under their names, along with the methods that
 * can be called by name. It has to run before such a name is looked up.
 */
#include "weapons/register_weapons_types.h"

#include "platform/engine.h"
#include "vehicles/AbstractWaterObjectScript.h"
#include "weapons/BulletScript.h"
#include "weapons/EffectLifetime.h"
#include "weapons/GunScript.h"
#include "weapons/Nuclear_bomb.h"
#include "weapons/RocketScript.h"
#include "weapons/ShockWave.h"
#include "weapons/TorpedoScript.h"

namespace iw {

void registerWeaponsTypes() {
    ComponentRegistry::add<GunScript>("GunScript").method("stopAudioSource", &GunScript::stopAudioSource);
    ComponentRegistry::add<BulletScript>("BulletScript")
        .method("doExplosion", &BulletScript::doExplosion)
        .method("doExplosionSmall", &BulletScript::doExplosionSmall);
    // The second type names the base class. These method names are the ones TorpedoScript passes
    // to invoke(), so a change on one side needs the same on the other.
    ComponentRegistry::add<TorpedoScript, AbstractWaterObjectScript>("TorpedoScript")
        .method("doActivation", &TorpedoScript::doActivation)
        .method("doExplosion", &TorpedoScript::doExplosion)
        .method("doDestroy", &TorpedoScript::doDestroy);
    // The rocket, the blast and its shock wave register no methods, as they schedule no calls by
    // name.
    ComponentRegistry::add<RocketScript>("RocketScript");
    ComponentRegistry::add<Nuclear_bomb>("Nuclear_bomb");
    ComponentRegistry::add<ShockWave>("ShockWave");
    ComponentRegistry::add<EffectLifetime>("EffectLifetime").method("doDestroy", &EffectLifetime::doDestroy);
}

} // namespace iw
