#pragma once
// The rate-the-app prompt. The store's own prompt needs the game-services plug-in; until that is
// wired in, asking for it writes one line to the developer log and nothing is shown.
#include <string>

namespace iw {

class RateUsUtil {
public:
    /// Asks the platform to offer the rating prompt; the platform decides whether one appears.
    static void showDialog();
    /// How many times the prompt was asked for in this run.
    static int requests();

    static constexpr const char* logLine = "rate prompt: asked (no game-services plug-in to show it)";
};

} // namespace iw
