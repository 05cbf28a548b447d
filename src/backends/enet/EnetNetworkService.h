#pragma once
// The networking service over ENet and the room server's wire format (docs/protocol.md).
#include <memory>

#include "platform/network.h"

namespace iw {

/// A client of ironwake-server. Not connected until connect() is called.
std::unique_ptr<NetworkService> makeEnetNetworkService();

} // namespace iw
