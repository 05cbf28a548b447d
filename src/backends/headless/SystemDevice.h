#pragma once
// The device of the machine the game runs on: reachability from its network interfaces, the time
// from its clock and time zone.
#include <string>
#include <vector>

#include "platform/device.h"

namespace iw {

class SystemDevice final : public Device {
public:
    /// One network interface as the system lists it.
    struct Interface {
        std::string name;
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool hasAddress = false; // an IPv4 or IPv6 address
    };

    /// Reachable over the local network when an interface other than loopback is up, running and
    /// has an address; not reachable otherwise. (A carrier network cannot be told apart here.)
    NetworkReachability reachability() override;
    DateTime localNow() override;

    /// The rule above, over a list of interfaces.
    static NetworkReachability reachabilityOf(const std::vector<Interface>& interfaces);
    /// The machine's interfaces now (empty when they cannot be listed, logged once).
    static std::vector<Interface> interfaces();
};

} // namespace iw
