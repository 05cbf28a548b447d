#pragma once

namespace iw {

/// Registers the controls folder's components for content. The input manager runs before every
/// other game component so that all of them see this frame's input. Also registers the player's
/// behaviour and the cameras (registerCameraTypes). Calling it again is harmless.
void registerControlsTypes();

} // namespace iw
