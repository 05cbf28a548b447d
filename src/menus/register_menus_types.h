#pragma once

namespace iw {
/// Registers the front end's components with the content loader.
void registerMenusTypes();
} // namespace iw
