#pragma once
// A box with a title, a text and an OK button ("InfoPopup_OK").
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace iw {

class InfoPopupScript : public Component {
public:
    Ref<Text> titleText;
    Ref<Text> infoText;

    static constexpr const char* okButton = "InfoPopup_OK";

    void visitFields(FieldVisitor& v) override;
    /// Every frame: the OK button closes the popup.
    void update() override;
    /// Shows the popup with the title and the text.
    void show(const std::string& title, const std::string& text);
    void hide();
    bool isShown() const;
};

} // namespace iw
