#pragma once
// A hint text that fades out: shown in its colour when its object is enabled, it loses alpha at
// changeSpeed per second and switches its object off once invisible.
#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Text;

class TextColorChangeScript : public Component {
public:
    /// Alpha lost per second.
    float changeSpeed = 1;
    Color textColor = Color::white();
    Ref<Text> textMesh;
    std::string hintText;

    void visitFields(FieldVisitor& v) override;
    /// Takes the text on its own object when none is set.
    void awake() override;
    /// Writes the hint in its colour.
    void onEnable() override;
    /// Fades; deactivates the object at alpha 0.
    void update() override;

    /// Restarts the fade with full alpha and shows the object. The text is written when the object
    /// becomes active, so a hint set while the last one still fades keeps the old text.
    void setHint(const std::string& message);
    void setHint(const std::string& message, const Color& color);
};

} // namespace iw
