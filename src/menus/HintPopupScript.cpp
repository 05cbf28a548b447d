/*
 * Shows a box with a given text and hides it again when the shared clicked-button name equals the
 * name of its own object.
 */
#include "menus/HintPopupScript.h"

#include "controls/InputManager.h"
#include "platform/fields.h"

namespace iw {

void HintPopupScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("textMesh", textMesh);
}

void HintPopupScript::update() {
    if (InputManager::clickedButton != gameObject()->name()) return;
    // Cleared so that no other component acts on the same tap.
    InputManager::clickedButton.clear();
    hide();
}

void HintPopupScript::init(const std::string& text) {
    gameObject()->setActive(true);
    if (Text* t = textMesh.get()) t->text = text;
}

void HintPopupScript::hide() { gameObject()->setActive(false); }
bool HintPopupScript::isShown() const { return gameObject()->activeInHierarchy(); }

} // namespace iw
