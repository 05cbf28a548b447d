#pragma once
// The interface sounds of the game scene (the pages and the HUD), played once by the game's sound
// names. They go to the scene's shared sound player; the name played last is kept for tests.
#include <string>

namespace iw {

class HudSounds {
public:
    static constexpr const char* deathSound = "deathSound";
    static constexpr const char* winSound = "winSound";
    static constexpr const char* pauseSound = "pauseSound";
    static constexpr const char* buttonClick2 = "buttonClick2";
    static constexpr const char* buttonClickFail = "buttonClickFail";

    /// Plays the named sound once.
    static void play(const std::string& sound);
    /// The sound played last ("" before any) and how many have been played.
    static const std::string& lastPlayed();
    static int playedCount();
    static void forget();
};

} // namespace iw
