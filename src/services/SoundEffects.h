#pragma once
// The scene's one-shot sound player: every screen plays its interface sounds through `instance`,
// one of the eight named clips, over whatever else it is playing.
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"

namespace iw {

class SoundEffects : public Component {
public:
    /// The newest SoundEffects created (null when none exists).
    static inline Ref<SoundEffects> instance;

    /// The shared source, found on this component's object when it is created.
    Ref<AudioSource> audioSource;
    // The game's interface sounds (clip names, set in the scene).
    std::string checkPointSound = "check_point";
    std::string deathSound = "death";
    std::string winSound = "win";
    std::string pauseSound = "pause";
    std::string buttonClick = "button_click";
    std::string buttonClick2 = "button_click2";
    std::string buttonClick3 = "button_click3";
    std::string buttonClickFail = "button_click_fail";

    void visitFields(FieldVisitor& v) override;
    /// When created: becomes `instance` (logging "Multiple instances of SoundEffects!" when one
    /// already exists) and takes its object's audio source.
    void awake() override;
    void onDestroy() override;

    /// Plays the clip once on the shared source, over whatever it is playing.
    void playSound(const AudioClip* clip);
    void playSound(const AudioClip* clip, float volumeScale);
    /// The same by clip name (one of the fields above, or any sound of the game).
    void playSound(const std::string& clipName, float volumeScale = 1);
    /// The clip of a sound named by its field ("buttonClick2" → this scene's buttonClick2 clip);
    /// any other name is taken as a clip name.
    const std::string& clipFor(const std::string& sound) const;
    /// Plays on `instance` when there is one (callers need not check); `sound` is a field name or
    /// a clip name.
    static void play(const std::string& sound, float volumeScale = 1);
};

} // namespace iw
