#pragma once

namespace iw {

/// Registers the vehicle components (and the names they are called by) with the component registry.
/// Harmless to call more than once.
void registerVehiclesTypes();

} // namespace iw
