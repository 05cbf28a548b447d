#pragma once
// A panel that drops in: when enabled its background falls from one height above its place and
// then its items appear one at a time; disable() hides the items, lifts the background and
// switches the panel off.
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class EnableAnimationScript : public Component {
public:
    Ref<Transform> background;
    std::vector<Ref<GameObject>> items;
    /// Units moved per frame.
    float speed = 0.03f;
    /// Seconds between two items appearing.
    float itemActivationSpeed = 0.2f;
    bool enableLerp = false;
    bool disableLerp = false;
    Vector3 enablePosition{0, 0, 0};
    Vector3 disablePosition{0, 0, 0};
    int itemIndex = 0;

    void visitFields(FieldVisitor& v) override;
    /// When created: the resting place and the place one background height above it.
    void awake() override;
    /// Starts the drop with every item hidden.
    void onEnable() override;
    void update() override;
    /// Hides the items and starts the rise.
    void disable();
    /// Timed call: shows the next item and schedules the one after.
    void activateItems();

private:
    void showItems(bool shown);
};

} // namespace iw
