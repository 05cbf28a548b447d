#pragma once

namespace iw {

/// Registers the game-flow components with their timed-call names. Calling it again is harmless.
void registerGameTypes();

} // namespace iw
