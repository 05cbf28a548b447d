#pragma once
// Pins a HUD group to the left or right edge of the UI camera's view (one unit high, the screen's
// aspect ratio wide, centred on x = 0). On a screen taller than wide the group shrinks with the
// width, so that it keeps the same share of the short side.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class GameUIAnchor : public Component {
public:
    bool right = false;
    bool left = false;
    /// Pin again every second (for screens that change shape).
    bool refresh = false;
    /// Screen width / height at the last pin.
    float ratio = 1;

    void visitFields(FieldVisitor& v) override;
    void start() override;
    /// Timed call: pins the group (left wins when both are set).
    void doRefresh();

    static constexpr float refreshInterval = 1.0f;

private:
    bool _measured = false;
    Vector3 _scale{1, 1, 1};
};

} // namespace iw
