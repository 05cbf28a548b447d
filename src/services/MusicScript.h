#pragma once
// The front-end music: the first music object of the run survives every scene change and keeps
// playing; later copies (the menu scene loaded again) remove themselves. Games pause it, the pause
// menu plays it.
#include "platform/audio.h"
#include "platform/engine.h"

namespace iw {

class MusicScript : public Component {
public:
    /// The music source of the first music object (null until one has started).
    static inline Ref<AudioSource> audioSource;

    /// Before its first frame: registers its object's source and keeps the object across scenes,
    /// or, when a music source exists already, destroys its own object.
    void start() override;

    /// Pauses the music, if there is any.
    static void pause();
    /// Starts the music if there is any and it is not playing (a paused source resumes).
    static void play();
};

} // namespace iw
