/*
 * Each frame takes alpha off a stored colour and copies that colour to the text; at zero the
 * object switches itself off, which also ends the fade. A new hint refills the alpha and switches
 * the object on, and the enable step then writes text and colour.
 */
#include "hud/TextColorChangeScript.h"

#include "platform/fields.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace iw {

void TextColorChangeScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("changeSpeed", changeSpeed);
    v.field("textColor", textColor);
    v.field("textMesh", textMesh);
    v.field("hintText", hintText);
}

void TextColorChangeScript::awake() {
    if (!textMesh) textMesh = getComponent<Text>();
}

void TextColorChangeScript::onEnable() {
    if (!textMesh) return;
    textMesh->text = hintText;
    textMesh->color = textColor;
}

void TextColorChangeScript::update() {
    // With changeSpeed 0.5 a full fade takes two seconds.
    textColor.a -= changeSpeed * Time::deltaTime();
    if (textMesh) textMesh->color = textColor;
    if (textColor.a <= 0) gameObject()->setActive(false);
}

void TextColorChangeScript::setHint(const std::string& message) {
    hintText = message;
    // Stored before the activation below, because onEnable reads both values.
    textColor.a = 1;
    gameObject()->setActive(true);
}

void TextColorChangeScript::setHint(const std::string& message, const Color& color) {
    textColor = color;
    // Runs last because it resets alpha to 1: a colour passed with alpha 0.3 still starts opaque.
    setHint(message);
}

} // namespace iw
