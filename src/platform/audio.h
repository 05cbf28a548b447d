#pragma once
// Sound: clips made by the project's own synthesis recipes, audio sources that play them, and the
// global pause. Headless, sources keep their state and play nothing.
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

    void visitFields(FieldVisitor& v) override;
    void awake() override;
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
    /// Bumped on every play/one-shot; the audio backend reads the requests.
    struct Request {
        const AudioClip* clip;
        float volume;
        bool loop;
    };
    std::vector<Request>& pendingRequests() { return _requests; }

private:
    float playedSeconds() const;
    const AudioClip* _clip = nullptr;
    bool _playing = false;
    bool _paused = false;
    double _startedAt = 0; // unscaled time of play (moved on by pauses)
    double _pausedAt = 0;
    std::vector<Request> _requests;
};

class AudioListener {
public:
    /// Pauses every sound output (the game's pause).
    static bool pause();
    static void setPause(bool paused);
    static float volume();
    static void setVolume(float v);
};

} // namespace iw
