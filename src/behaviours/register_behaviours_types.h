#pragma once

namespace iw {

/// Registers the behaviour components with their timed-call names. Calling it again is harmless.
void registerBehavioursTypes();

} // namespace iw
