/*
 * Shows a message box by activating its own object, and hides it again once its OK press turns up
 * in InputManager::clickedButton.
 */
#include "menus/InfoPopupScript.h"

#include "controls/InputManager.h"
#include "platform/fields.h"

namespace iw {

void InfoPopupScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("titleText", titleText);
    v.field("infoText", infoText);
}

void InfoPopupScript::update() {
    if (InputManager::clickedButton != okButton) return;
    // The press is shared, so it is used up here and cannot close the popup again next frame.
    InputManager::clickedButton.clear();
    hide();
}

void InfoPopupScript::show(const std::string& title, const std::string& text) {
    gameObject()->setActive(true);
    if (Text* t = titleText.get()) t->text = title;
    if (Text* t = infoText.get()) t->text = text;
}

void InfoPopupScript::hide() { gameObject()->setActive(false); }
bool InfoPopupScript::isShown() const { return gameObject()->activeInHierarchy(); }

} // namespace iw
