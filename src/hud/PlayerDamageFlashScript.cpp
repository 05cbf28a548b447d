/*
 * Tints a full-screen texture with a colour whose alpha is the strength of the flash. Hits add to
 * the alpha, and onGUI both fades and draws it, so the fade stands still while the HUD is off or
 * time is stopped.
 */
#include "hud/PlayerDamageFlashScript.h"

#include "platform/fields.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace iw {

void PlayerDamageFlashScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("DamageFlashTexture", DamageFlashTexture);
    v.field("ShowHUD", ShowHUD);
    v.field("m_DamageFlashColor", m_DamageFlashColor);
    v.field("m_DamageFlashInvisibleColor", m_DamageFlashInvisibleColor);
    v.field("intensity", intensity);
}

void PlayerDamageFlashScript::awake() { instance = this; }

void PlayerDamageFlashScript::onDestroy() {
    // A newer flash may have taken over the instance; only the current holder clears it.
    if (instance.get() == this) instance.reset();
}

void PlayerDamageFlashScript::doDamageFlash(float damage) {
    if (!DamageFlashTexture) return;
    // At intensity 0.1, a hit of 3 adds 0.3, and further hits add up while the flash fades.
    const float added = intensity * damage;
    if (added == 0)
        m_DamageFlashColor.a = 0;
    else
        m_DamageFlashColor.a += added;
}

void PlayerDamageFlashScript::onGUI() {
    if (!ShowHUD || Time::timeScale() == 0 || !DamageFlashTexture || m_DamageFlashColor.a <= visibleAlpha)
        return;
    // A frame of 0.02 s closes 0.4 * 0.02 = 0.008 of the gap to the invisible colour.
    const float t = fadeRate * Time::deltaTime();
    Color& c = m_DamageFlashColor;
    const Color& to = m_DamageFlashInvisibleColor;
    c = Color(Mathf::lerp(c.r, to.r, t), Mathf::lerp(c.g, to.g, t), Mathf::lerp(c.b, to.b, t),
              Mathf::lerp(c.a, to.a, t));
    GUI::setColor(c);
    GUI::drawTextureFullScreen(DamageFlashTexture);
    // The GUI colour is shared state; left tinted, it would colour whatever is drawn next.
    GUI::setColor(Color::white());
}

} // namespace iw
