/*
 * Counts a displayed number towards a target with a coroutine. The call set picks the way: jump
 * close to the target, show it at once, or start counting. The routine and set share currentValue
 * and value, and disabling the component stops the count where it stands.
 */
#include "hud/NumberTextChangeScript.h"

#include <cmath>

#include "platform/fields.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace iw {

namespace {
/// A difference of this many steps or fewer is shown at once rather than counted.
constexpr float kStepsShownAtOnce = 2.0f;
} // namespace

void NumberTextChangeScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("currentValue", currentValue);
    v.field("value", value);
    v.field("text", text);
    v.field("changeSpeed", changeSpeed);
    v.field("stepSize", stepSize);
    v.field("format", format);
    v.field("startValue", startValue);
    v.field("unitText", unitText);
}

void NumberTextChangeScript::awake() {
    if (!text) {
        // The first text of 0 is written only to a text found here; one set in the scene keeps its
        // content.
        text = getComponent<Text>();
        if (text) text->text = TextFormat::format(0, format);
    }
}

void NumberTextChangeScript::onDisable() { stopAllCoroutines(); }

std::string NumberTextChangeScript::textFor(float number) const {
    return TextFormat::format(number, format) + unitText;
}

void NumberTextChangeScript::show() {
    if (text) text->text = textFor(currentValue);
}

void NumberTextChangeScript::forceSetText() { show(); }

void NumberTextChangeScript::forceSetText(float number) {
    currentValue = number;
    show();
}

void NumberTextChangeScript::setColor(const Color& color) {
    if (text) text->color = color;
}

void NumberTextChangeScript::set(float target) {
    if (currentValue == target) return;
    // With startValue 10, going from 0 to 100 jumps to 90 and counts the last 10 units.
    if (startValue > 0 && target > startValue && std::abs(currentValue - target) > startValue) {
        currentValue = target - startValue;
        show();
    }
    gameObject()->setActive(true);
    // Written before the shortcut below, so that a routine still counting finds currentValue equal
    // to value and ends.
    value = target;
    const float step = stepSize > 0 ? stepSize : 1.0f;
    if (std::abs(currentValue - target) / step <= kStepsShownAtOnce) {
        currentValue = target;
        show();
        return;
    }
    // The object can still be inactive through a parent, even though it was switched on above.
    if (gameObject()->activeInHierarchy()) startCoroutine(count());
}

Routine NumberTextChangeScript::count() {
    // The target is read afresh on each pass, so a later set redirects a running count.
    while (currentValue != value) {
        const float step = stepSize > 0 ? stepSize : 1.0f;
        const float gap = value - currentValue;
        // The last step is cut to the gap, such as 0.4 with a step of 1, so the count lands
        // exactly on the target and the loop can end.
        if (step >= std::abs(gap))
            currentValue = value;
        else
            currentValue += gap > 0 ? step : -step;
        show();
        co_await waitForSeconds(changeSpeed);
    }
}

} // namespace iw
