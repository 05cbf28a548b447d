/*
 * Shows a timed message by switching its own object on and off. The forms of show all end in the
 * one taking text and seconds, which activates the object, writes the text and schedules hide.
 */
#include "hud/PlayerUIMessageScript.h"

#include "platform/fields.h"
#include "platform/ui.h"

namespace iw {

void PlayerUIMessageScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("textMesh", textMesh);
}

void PlayerUIMessageScript::awake() {
    if (!textMesh) textMesh = getComponent<Text>();
    hide();
}

void PlayerUIMessageScript::show(const std::string& message) { show(message, defaultSeconds); }

void PlayerUIMessageScript::show(const std::string& message, float seconds) {
    gameObject()->setActive(true);
    if (textMesh) textMesh->text = message;
    invoke("hide", seconds);
}

void PlayerUIMessageScript::show(const std::string& message, const Color& color) {
    show(message, color, defaultSeconds);
}

// The colour is set before the text appears, and it stays for later messages shown without a
// colour of their own.
void PlayerUIMessageScript::show(const std::string& message, const Color& color, float seconds) {
    if (textMesh) textMesh->color = color;
    show(message, seconds);
}

void PlayerUIMessageScript::hide() { gameObject()->setActive(false); }

} // namespace iw
