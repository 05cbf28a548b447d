#pragma once

namespace iw {

/// Registers the weapon components (guns, shells, torpedoes, rockets, blast effects).
void registerWeaponsTypes();

} // namespace iw
