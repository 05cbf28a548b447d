#pragma once

namespace iw {

/// Registers the player's behaviour and the camera components (cameras run after every other game
/// component in each hook phase) and installs the player's behaviour as the vehicles' Human
/// behaviour. Calling it again is harmless.
void registerCameraTypes();

} // namespace iw
