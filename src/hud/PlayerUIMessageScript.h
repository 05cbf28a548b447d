#pragma once
// The HUD's centred message line. Every part of the game that shows a message to the player
// goes through the one instance the in-game menu controller holds.
#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Text;

class PlayerUIMessageScript : public Component {
public:
    Ref<Text> textMesh;

    void visitFields(FieldVisitor& v) override;
    /// When created: takes the text on its own object when none is set, and hides the line.
    void awake() override;

    /// Shows the text for 2 s (or `seconds`), in `color` when given. A new message replaces the
    /// text; the hide scheduled by an earlier one still comes at its own time.
    void show(const std::string& message);
    void show(const std::string& message, float seconds);
    void show(const std::string& message, const Color& color);
    void show(const std::string& message, const Color& color, float seconds);
    /// Timed call: hides the line.
    void hide();

    static constexpr float defaultSeconds = 2.0f;
};

} // namespace iw
