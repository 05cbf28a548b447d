#pragma once

namespace iw {

/// Registers the battle folder's components with their timed-call names. Calling it again is
/// harmless. The battle manager itself is a plain class and needs no registration.
void registerBattleTypes();

} // namespace iw
