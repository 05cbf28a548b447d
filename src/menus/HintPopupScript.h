#pragma once
// A tap-to-close box with one text (the home screen's hints and the online check).
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace iw {

class HintPopupScript : public Component {
public:
    /// The popup's text.
    Ref<Text> textMesh;

    void visitFields(FieldVisitor& v) override;
    /// Every frame: a tap on the popup itself (its object's name) closes it.
    void update() override;
    /// Shows the popup with the text.
    void init(const std::string& text);
    void hide();
    bool isShown() const;
};

} // namespace iw
