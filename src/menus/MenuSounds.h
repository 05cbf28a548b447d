#pragma once
// The front end's interface sounds, played once by clip name through the audio source on the main
// menu's object. Without that source (tests, a scene that lacks it) the name is only remembered.
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"

namespace iw {

class MenuSounds {
public:
    static constexpr const char* buttonClick = "buttonClick";
    static constexpr const char* buttonClick2 = "buttonClick2";
    static constexpr const char* buttonClick3 = "buttonClick3";
    static constexpr const char* buttonClickFail = "buttonClickFail";

    /// Plays the clip once over whatever the source plays.
    static void play(const std::string& clip);
    /// The source the sounds go to (the main menu sets its own when it is created).
    static void setSource(AudioSource* source);
    /// The clip played last ("" before any), for tests.
    static const std::string& lastPlayed();
    static void forget();

private:
    static inline Ref<AudioSource> _source;
    static inline std::string _last;
};

} // namespace iw
