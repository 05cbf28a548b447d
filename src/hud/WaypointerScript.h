#pragma once
// The arrow that points to the nearest enemy. An enemy, once chosen, stays the goal until it no
// longer exists; the arrow shows only while the game runs in the standard view.
#include "platform/engine.h"

namespace iw {

class WaypointerScript : public Component {
public:
    /// The first child.
    Ref<GameObject> arrow;
    Ref<Transform> goalTransform;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    /// Timed call: picks the nearest enemy within 1.2 × the visibility distance while there is no goal.
    void updateGoalPosition();

    static constexpr float searchInterval = 0.1f;
    static constexpr float searchRangeFactor = 1.2f;
    static constexpr float turnShare = 0.1f;

private:
    bool _started = false;
};

} // namespace iw
