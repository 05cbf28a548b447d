#pragma once
// The mute switch: two buttons, one shown at a time; muting silences all audio output and is
// remembered across restarts.
#include "platform/engine.h"

namespace iw {

class MuteUnmuteWidget : public Component {
public:
    Ref<GameObject> muteButton;
    Ref<GameObject> unmuteButton;

    static constexpr const char* mutedKey = "sound_effects_is_muted";
    static constexpr const char* muteButtonName = "MuteUnmuteWidget_MuteButton";
    static constexpr const char* unmuteButtonName = "MuteUnmuteWidget_UnmuteButton";

    /// Whether the stored switch says muted ("sound_effects_is_muted" is 1).
    static bool mute();
    /// Stores the switch and pauses (muted) or resumes all audio output.
    static void setMute(bool muted);

    void visitFields(FieldVisitor& v) override;
    /// When created: applies the stored switch and shows the matching button.
    void awake() override;
    /// Every frame: acts on a press of its mute or unmute button.
    void update() override;

private:
    void showButtons();
};

} // namespace iw
