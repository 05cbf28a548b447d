#pragma once
// The layers projectiles fly on: what a vehicle on the enemy side throws goes on "EnemyBullet",
// everything else on "FriendBullet", so that the layer collision matrix keeps each side's
// projectiles off its own vehicles.
#include "platform/engine.h"

namespace iw {

class ProjectileLayers {
public:
    /// The projectile layer for a launcher on `launcherLayer`.
    static int forLauncher(int launcherLayer) {
        return LayerMask::layerToName(launcherLayer) == "Enemy" ? LayerMask::nameToLayer("EnemyBullet")
                                                                : LayerMask::nameToLayer("FriendBullet");
    }
    /// Puts an object and all its children on `layer`.
    static void setRecursively(GameObject& object, int layer) {
        object.setLayer(layer);
        for (Transform* child : object.transform()->children())
            setRecursively(*child->gameObject(), layer);
    }
};

} // namespace iw
