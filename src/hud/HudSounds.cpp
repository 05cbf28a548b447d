/*
 * Records the name of each sound asked for and a running count in one record shared by all
 * callers, built on first use.
 */
#include "hud/HudSounds.h"

namespace iw {

namespace {
struct Played {
    std::string last;
    int count = 0;
};
Played& played() {
    static Played p;
    return p;
}
} // namespace

void HudSounds::play(const std::string& sound) {
    played().last = sound;
    ++played().count;
}

const std::string& HudSounds::lastPlayed() { return played().last; }
int HudSounds::playedCount() { return played().count; }
void HudSounds::forget() { played() = Played(); }

} // namespace iw
