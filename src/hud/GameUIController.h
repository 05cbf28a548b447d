#pragma once
// The battle HUD's controller: it turns the fire, zoom and underwater buttons into calls on the
// player's vehicle and the game camera, keeps the weapon slots of the vehicle in use, switches the
// control groups of the three views and shows the vehicle's health.
#include <string>

#include "platform/engine.h"

namespace iw {

class Image;
class ProgressBarScript;
class Sprite;
class UIWeaponScript;
class Vehicle;

class GameUIController : public Component {
public:
    Ref<GameObject> zoomUI;
    Ref<GameObject> standartUI;
    Ref<GameObject> underWaterUI;
    /// Hidden under water.
    Ref<GameObject> zoomButton;
    /// Its picture shows the view it leads to.
    Ref<Image> underWaterButton;
    const Sprite* toUnderWaterTexture = nullptr;
    const Sprite* toOnWaterTexture = nullptr;
    Ref<UIWeaponScript> gun;
    Ref<UIWeaponScript> rocket;
    Ref<UIWeaponScript> selfGuidedTorpedo;
    Ref<UIWeaponScript> torpedo;
    /// The catalogue entry of the player's vehicle, taken when the HUD is shown.
    Vehicle* currentVehicle = nullptr;
    Ref<ProgressBarScript> healthProgressBar;
    const Sprite* greenProgressIcon = nullptr;
    const Sprite* redProgressIcon = nullptr;
    Ref<Image> healthProgressRenderer;

    void visitFields(FieldVisitor& v) override;
    /// HUD shown: the vehicle's weapons go into the slots; the menu music pauses.
    void onEnable() override;
    /// HUD hidden: the music may play again; the health refresh stops.
    void onDisable() override;
    /// Before the first frame: the health bar's picture, and its refresh every 0.1 s.
    void start() override;
    /// The HUD's buttons, by the name pressed in this frame.
    void update() override;

    /// Enters or leaves the zoom view and shows its controls.
    void setZoom(bool state);
    /// Shows the controls of the underwater view (state) or of the surface.
    void setUndetWater(bool state);
    /// Timed call: the health bar shows the player's vehicle's health.
    void updateProgressBars();

    static constexpr float healthRefresh = 0.1f;
    static constexpr float greenHealth = 50.0f;
    static constexpr float hintSeconds = 2.0f;

private:
    bool handleViewButton(const std::string& button);
    bool handleFireButton(const std::string& button);
    /// The refusal of a press: false (with the hint) when the slot cannot fire now.
    bool readyToFire(UIWeaponScript* slot);
    void fireGun();
    void fireTorpedo(UIWeaponScript* slot, bool selfGuided);
    void fireRocket();
    void reload(UIWeaponScript* slot, float seconds);
    bool _started = false;
};

} // namespace iw
