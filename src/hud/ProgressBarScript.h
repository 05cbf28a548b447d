#pragma once
// A progress bar in one of four shapes: a line that grows along x or y from its left or lower
// end, a row of items shown one by one, or a needle turned through half a circle. It eases towards
// the percentage it is given, or fills itself in a loop.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class ProgressBarScript : public Component {
public:
    enum class ProgressType { LineX = 0, LineY = 1, Items = 2, Angle = 3 };

    bool autoAnimation = false;
    /// Seconds between two steps of the fill loop.
    float autoAnimationSpeed = 0.3f;
    ProgressType progressType = ProgressType::LineX;
    bool reverseProgress = false;
    /// Share of the remaining gap closed per frame.
    float progressChangeSpeed = 0.5f;
    float progressStartPercent = 0;
    /// The name of the item objects of an Items bar.
    std::string ProgressIconName = "ProgressIcon";
    bool changeAngleToRight = false;

    Ref<Transform> mTransform;
    float maxScale = 0;
    float startPosition = 0;
    std::vector<Ref<Transform>> children;
    Vector3 startAngle{0, 0, 0};
    bool isLerp = false;
    /// The percentage aimed at (0..100) and the one drawn.
    float percent = 0;
    float currentPercent = 0;

    void visitFields(FieldVisitor& v) override;
    /// When created: measures the bar for its shape.
    void awake() override;
    /// Measures a bar that was not measured yet; starts the fill loop of an auto-animated bar.
    void onEnable() override;
    /// Eases towards the target while animating.
    void update() override;

    /// Eases towards p, clamped to 0..100.
    void setProgressStatus(float p);
    /// Eases towards current × 100 / maximum.
    void setProgressStatus(float current, float maximum);
    /// Draws p at once, unclamped.
    void extrimSet(float p);
    /// Timed call of the fill loop: 5 more percent, back to 0 after 100.
    void fillAnimate();

    static constexpr float snapDistance = 1.0f;
    static constexpr float fillStep = 5.0f;

private:
    void setup();
    void redraw();
    void collectItems(Transform* t);
    bool _setUp = false;
};

} // namespace iw
