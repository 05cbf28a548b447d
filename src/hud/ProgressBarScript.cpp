/*
 * Draws a percentage as a stretched line, a row of items or a turned needle. Setup measures the
 * object once as the full-size baseline, and redraw derives the shape from that baseline and
 * currentPercent. Either update eases currentPercent towards percent, or the repeating fillAnimate
 * steps it in a loop; extrimSet writes both values directly.
 */
#include "hud/ProgressBarScript.h"

#include <cmath>

#include "platform/fields.h"

namespace iw {

namespace {
constexpr float kHalfTurn = 180.0f;
constexpr float kFull = 100.0f;
} // namespace

void ProgressBarScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("autoAnimation", autoAnimation);
    v.field("autoAnimationSpeed", autoAnimationSpeed);
    v.field("progressType", progressType);
    v.field("reverseProgress", reverseProgress);
    v.field("progressChangeSpeed", progressChangeSpeed);
    v.field("progressStartPercent", progressStartPercent);
    v.field("ProgressIconName", ProgressIconName);
    v.field("changeAngleToRight", changeAngleToRight);
}

void ProgressBarScript::awake() { setup(); }

void ProgressBarScript::onEnable() {
    if (!_setUp) {
        setup();
        percent = currentPercent = progressStartPercent;
        redraw();
    }
    if (autoAnimation) {
        setProgressStatus(0);
        invokeRepeating("fillAnimate", 0, autoAnimationSpeed);
    }
}

// Must run before the first redraw of a line bar: redraw overwrites the very scale and position
// measured here, and a shortened bar would then be taken for the full one.
void ProgressBarScript::setup() {
    _setUp = true;
    mTransform = transform();
    switch (progressType) {
    case ProgressType::LineX:
        maxScale = transform()->localScale().x;
        startPosition = transform()->localPosition().x;
        break;
    case ProgressType::LineY:
        maxScale = transform()->localScale().y;
        startPosition = transform()->localPosition().y;
        break;
    case ProgressType::Items:
        // Emptied first so that a second setup does not list the items twice.
        children.clear();
        collectItems(transform());
        break;
    case ProgressType::Angle:
        startAngle = transform()->eulerAngles();
        break;
    }
}

// Walks the tree depth first, a parent before its children, starting with the bar's own object.
// The order found is the order in which redraw lights the items.
void ProgressBarScript::collectItems(Transform* t) {
    if (t->name() == ProgressIconName) children.emplace_back(t);
    for (Transform* child : t->children())
        collectItems(child);
}

void ProgressBarScript::update() {
    if (!isLerp) return;
    currentPercent = Mathf::lerp(currentPercent, percent, progressChangeSpeed);
    // Halving the gap from 0 to 100 gives 50, 75, 87.5 and so on; the seventh frame reaches 99.2,
    // which is within 1 and snaps to 100. Without the snap the bar would go on easing and
    // redrawing.
    if (std::abs(currentPercent - percent) < snapDistance) {
        currentPercent = percent;
        isLerp = false;
    }
    redraw();
}

void ProgressBarScript::setProgressStatus(float p) {
    percent = Mathf::clamp(p, 0.0f, kFull);
    isLerp = true;
}

void ProgressBarScript::setProgressStatus(float current, float maximum) {
    // A bar without a maximum has nothing to show: empty rather than a division by zero.
    setProgressStatus(maximum != 0 ? current * kFull / maximum : 0.0f);
}

// Both values are set, so an easing still under way has no gap left and ends in the next update.
void ProgressBarScript::extrimSet(float p) {
    percent = currentPercent = p;
    redraw();
}

void ProgressBarScript::fillAnimate() {
    // The step from 95 draws a full bar at 100; the call after that starts again from 0.
    if (currentPercent < kFull)
        currentPercent += fillStep;
    else
        currentPercent = 0;
    redraw();
}

void ProgressBarScript::redraw() {
    const float c = currentPercent;
    Transform* t = transform();
    switch (progressType) {
    case ProgressType::LineX:
    case ProgressType::LineY: {
        const int axis = progressType == ProgressType::LineX ? 0 : 1;
        Vector3 p = t->localPosition();
        Vector3 s = t->localScale();
        // Shrinking happens about the centre, so the centre moves back by half the lost length to
        // hold one end still. With maxScale 2 at 25 percent the scale is 0.5 and the shift is 2 *
        // 0.5 * -75 / 100 = -0.75; for a graphic one unit long, the low end stays at 1 below the
        // start.
        p[axis] = startPosition + maxScale * 0.5f * (c - kFull) / kFull;
        s[axis] = maxScale * c / kFull;
        t->setLocalPosition(p);
        t->setLocalScale(s);
        break;
    }
    case ProgressType::Items: {
        const float n = static_cast<float>(children.size());
        // The percentage in units of items: 50 percent of 4 items gives k = 2, which lights items
        // 0 and 1, or only item 3 when reversed.
        const float k = c * n / kFull;
        for (std::size_t j = 0; j < children.size(); ++j) {
            if (!children[j]) continue;
            const float index = static_cast<float>(j);
            children[j]->gameObject()->setActive(reverseProgress ? k < index : k > index);
        }
        break;
    }
    case ProgressType::Angle: {
        // A quarter, 25 percent, turns the needle to 45 degrees, or to 135 when reversed. The
        // clamp matters because extrimSet accepts values outside 0 to 100.
        float z = Mathf::clamp(reverseProgress ? (1 - c / kFull) * kHalfTurn : c * kHalfTurn / kFull, 0.0f,
                               kHalfTurn);
        if (changeAngleToRight) z = -z;
        t->setEulerAngles(Vector3(startAngle.x, startAngle.y, z));
        break;
    }
    }
}

} // namespace iw
