#pragma once

namespace iw {

/// Registers the sound and music components. Calling it again is harmless.
void registerServicesTypes();

} // namespace iw
