#pragma once
// The red flash over the whole screen when the player's vehicle is hit: the flash texture, tinted
// with a colour whose alpha each hit raises and which then fades towards the invisible colour.
#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Sprite;

class PlayerDamageFlashScript : public Component {
public:
    /// The flash created last; null when none lives.
    static inline Ref<PlayerDamageFlashScript> instance;

    const Sprite* DamageFlashTexture = nullptr;
    bool ShowHUD = true;
    Color m_DamageFlashColor{0.8f, 0, 0, 0};
    Color m_DamageFlashInvisibleColor{1, 0, 0, 0};
    float intensity = 0.1f;

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void onDestroy() override;
    /// A hit of `damage`: the alpha grows by intensity × damage (0 clears it).
    void doDamageFlash(float damage);
    /// Draws the flash over the screen while it is visible and the game runs.
    void onGUI() override;

    static constexpr float visibleAlpha = 0.01f;
    static constexpr float fadeRate = 0.4f;
};

} // namespace iw
