#pragma once
// An animated number: a text that counts towards a target in steps, one step every changeSpeed
// seconds of game time, shown in a number format with a unit after it ("#00.0" by default).
#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Text;

class NumberTextChangeScript : public Component {
public:
    /// The number shown and the number counted towards.
    float currentValue = 0;
    float value = 0;
    Ref<Text> text;
    /// Seconds of game time between two steps.
    float changeSpeed = 0.1f;
    float stepSize = 1;
    std::string format = "#00.0";
    /// When above 0, a long count jumps ahead and counts only the last startValue units.
    float startValue = 0;
    std::string unitText;

    void visitFields(FieldVisitor& v) override;
    /// When created: takes the text on its own object when none is set and shows 0.
    void awake() override;
    /// Every counting routine stops.
    void onDisable() override;

    /// Counts towards `target`; near targets (two steps or less) are shown at once. On an object that
    /// is not active in the scene only the target changes.
    void set(float target);
    void set(int target) { set(static_cast<float>(target)); }
    /// Shows currentValue now; the second form shows `number` (and makes it the current value).
    void forceSetText();
    void forceSetText(float number);
    void setColor(const Color& color);

    /// The text for a number: formatted, then the unit.
    std::string textFor(float number) const;

private:
    Routine count();
    void show();
};

} // namespace iw
