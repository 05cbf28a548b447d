#pragma once
// Sound: clips made by the project's own synthesis recipes, audio sources that play them, and the
// global pause. Game code only sets state here; once per frame the engine's audio mix reads every
// enabled source and the listener (the main camera) and hands the voices to the audio output (the
// mixer on SDL's audio thread, or a recorder headless). Without an output nothing is heard.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace iw {

/// Mono samples at 22050 Hz in [−1, 1].
class AudioClip {
public:
    std::string name;
    int frequency = 22050;
    std::vector<float> samples;
    /// How far the sound carries: scales a spatial source's min and max distance (a gun or an
    /// explosion is heard much farther off than an engine). From the recipe's "reach".
    float reach = 1;
    float length() const { return samples.empty() ? 0.0f : static_cast<float>(samples.size()) / frequency; }
    /// The clip of this name (content/sounds/<name>.json recipe, synthesized once); null when absent.
    static const AudioClip* load(const std::string& name);
    /// Registers a clip made in code (replacing one of the same name).
    static void add(std::unique_ptr<AudioClip> clip);
    /// Installs what turns a recipe name into a clip (the sound synthesis); called by load for names
    /// not registered yet. Without one, unknown names are null.
    static void setRecipeLoader(std::unique_ptr<AudioClip> (*loader)(const std::string& name));
};

class AudioSource : public Component {
public:
    std::string clipName;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool spatial = false;
    /// Spatial sources: full volume up to minDistance from the listener, falling off with the
    /// distance beyond it, silent at maxDistance. The defaults suit ships: the game camera rides
    /// some 50 m off its own hull, and the fight is seen out to about a kilometre.
    float minDistance = 50;
    float maxDistance = 1000;

    void visitFields(FieldVisitor& v) override;
    /// Enabling a source whose playOnAwake is set starts its clip.
    void onEnable() override;
    void onDisable() override;

    const AudioClip* clip() const;
    void setClip(const AudioClip* c);
    void play();
    void pause();
    void unPause();
    void stop();
    /// Playing and not paused; a clip that does not loop stops counting as playing once its length
    /// (at this pitch) has passed in unscaled time.
    bool isPlaying() const;
    bool isPaused() const { return _paused; }
    /// Plays the clip once over whatever the source plays.
    void playOneShot(const AudioClip* clip, float volumeScale = 1);
    /// One-shots asked for since the audio mix last read them (taken by the mix each frame).
    struct Request {
        const AudioClip* clip;
        float volume;
    };
    std::vector<Request>& pendingRequests() { return _requests; }
    /// Counts play() calls: a new count is a new playback from the clip's start.
    unsigned long playCount() const { return _playCount; }
    /// Every enabled source of the current world.
    static std::vector<AudioSource*> allSources();

private:
    float playedSeconds() const;
    const AudioClip* _clip = nullptr;
    bool _playing = false;
    bool _paused = false;
    double _startedAt = 0; // unscaled time of play (moved on by pauses)
    double _pausedAt = 0;
    unsigned long _playCount = 0;
    std::vector<Request> _requests;
};

class AudioListener {
public:
    /// Pauses every sound output (the mute switch): nothing is heard and nothing new starts.
    static bool pause();
    static void setPause(bool paused);
    static float volume();
    static void setVolume(float v);
};

} // namespace iw
