#pragma once
// Gives one button its own sound: played when the button (this object) is pressed, leaving the
// press for the screen that owns the button.
#include <string>

#include "platform/engine.h"

namespace iw {

class ClickSound : public Component {
public:
    /// The clip name.
    std::string sound;

    void visitFields(FieldVisitor& v) override;
    /// Every frame: plays `sound` when the pressed button's name is this object's name.
    void update() override;
};

} // namespace iw
