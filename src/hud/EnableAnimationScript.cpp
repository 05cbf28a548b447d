/*
 * Moves the background between two heights that awake() measures once, one step per update(). The
 * two flags choose the direction, and landing starts a chain of timed calls that each show one
 * item. After disable() the rise ends by deactivating the object, so enabling it again replays the
 * drop.
 */
#include "hud/EnableAnimationScript.h"

#include "platform/fields.h"

namespace iw {

void EnableAnimationScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("background", background);
    v.field("items", items);
    v.field("speed", speed);
    v.field("itemActivationSpeed", itemActivationSpeed);
}

void EnableAnimationScript::awake() {
    if (!background) background = transform();
    enablePosition = background->position();
    disablePosition = enablePosition + Vector3(0, background->lossyScale().y, 0);
}

void EnableAnimationScript::showItems(bool shown) {
    for (auto& item : items)
        if (item) item->setActive(shown);
}

void EnableAnimationScript::onEnable() {
    if (background) background->setPosition(disablePosition);
    showItems(false);
    itemIndex = 0;
    enableLerp = true;
    disableLerp = false;
}

void EnableAnimationScript::update() {
    if (!background) return;
    if (enableLerp) {
        Vector3 p = background->position() - Vector3(0, speed, 0);
        // Within one step of the target the position snaps to it, so the background cannot pass
        // its place and fall on.
        if (Vectors::distance(p, enablePosition) <= speed) {
            p = enablePosition;
            enableLerp = false;
            invoke("activateItems", itemActivationSpeed);
        }
        background->setPosition(p);
    } else if (disableLerp) {
        Vector3 p = background->position() + Vector3(0, speed, 0);
        if (Vectors::distance(p, disablePosition) <= speed) {
            background->setPosition(disablePosition);
            disableLerp = false;
            gameObject()->setActive(false);
            return;
        }
        background->setPosition(p);
    }
}

void EnableAnimationScript::disable() {
    // A pending call would otherwise show an item again during the rise.
    cancelInvoke("activateItems");
    showItems(false);
    enableLerp = false;
    disableLerp = true;
}

void EnableAnimationScript::activateItems() {
    if (disableLerp || itemIndex >= static_cast<int>(items.size())) return;
    // The index moves on even for a null entry, which just leaves a gap of one interval.
    if (auto& item = items[itemIndex++]) item->setActive(true);
    if (itemIndex < static_cast<int>(items.size())) invoke("activateItems", itemActivationSpeed);
}

} // namespace iw
