/*
 * Polls the profile's coin count on a frame counter running from 0 to 28 and writes the text at 0,
 * so the display can trail a change by up to 29 frames.
 */
#include "hud/ShowMoneyScript.h"

#include <string>

#include "data/PlayerModel.h"
#include "platform/fields.h"
#include "platform/ui.h"

namespace iw {

void ShowMoneyScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("textMesh", textMesh);
}

void ShowMoneyScript::awake() {
    if (!textMesh) textMesh = getComponent<Text>();
}

void ShowMoneyScript::onEnable() { counter = 0; }

void ShowMoneyScript::update() {
    if (counter % refreshFrames == 0 && textMesh)
        textMesh->text = std::to_string(PlayerModel::instance().coins()) + "$";
    counter = (counter + 1) % refreshFrames;
}

} // namespace iw
