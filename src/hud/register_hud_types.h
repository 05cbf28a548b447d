#pragma once

namespace iw {

/// Registers the in-game interface's components (HUD, pages, widgets) with their timed-call names.
/// Calling it again is harmless.
void registerHudTypes();

} // namespace iw
