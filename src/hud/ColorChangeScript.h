#pragma once
// A text whose colour pulses: red, green and blue fall and rise together by a fixed amount per
// frame within `range` of the colour it started with.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Text;

class ColorChangeScript : public Component {
public:
    Color startColor = Color::white();
    Ref<Text> textMesh;
    float range = 0.5f;
    /// Change of each channel per frame.
    float changeValue = 0.016f;
    bool toDown = true;

    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: remembers the text's colour.
    void start() override;
    void update() override;
};

} // namespace iw
