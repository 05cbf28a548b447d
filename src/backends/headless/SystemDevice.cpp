/*
 * Answers whether the machine has a network and what its local time is. Natively, getifaddrs is
 * condensed to one record per interface and reachabilityOf applies its rule to those records; in a
 * browser build the list is empty and navigator.onLine decides instead.
 */
#include "backends/headless/SystemDevice.h"

#include <map>

#include "platform/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

namespace iw {

Device::NetworkReachability SystemDevice::reachabilityOf(const std::vector<Interface>& interfaces) {
    for (const Interface& i : interfaces)
        if (i.up && i.running && !i.loopback && i.hasAddress)
            return NetworkReachability::ReachableViaLocalAreaNetwork;
    return NetworkReachability::NotReachable;
}

#ifdef __EMSCRIPTEN__
std::vector<SystemDevice::Interface> SystemDevice::interfaces() { return {}; }

Device::NetworkReachability SystemDevice::reachability() {
    // In a browser the page knows whether it is online.
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; })
               ? NetworkReachability::ReachableViaLocalAreaNetwork
               : NetworkReachability::NotReachable;
}
#else
std::vector<SystemDevice::Interface> SystemDevice::interfaces() {
    std::vector<Interface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // Static, so repeated queries on a failing system do not fill the log.
        static bool logged = false;
        if (!logged) Debug::log("Device: the network interfaces cannot be listed");
        logged = true;
        return out;
    }
    // One entry per interface name; the list has one node per address.
    std::map<std::string, Interface> byName;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        // The first node of a name creates the entry and later ones update it, so an interface
        // with an IPv4 and an IPv6 node still yields one record.
        Interface& i = byName[a->ifa_name];
        i.name = a->ifa_name;
        i.up = (a->ifa_flags & IFF_UP) != 0;
        i.running = (a->ifa_flags & IFF_RUNNING) != 0;
        i.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        // ifa_addr may be null. The flag is only set, never cleared, since a later node of another
        // address family must not undo an address already found.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6))
            i.hasAddress = true;
    }
    // The names were copied into strings above, so nothing points into the list any more.
    freeifaddrs(list);
    for (auto& [name, i] : byName)
        out.push_back(i);
    return out;
}

Device::NetworkReachability SystemDevice::reachability() { return reachabilityOf(interfaces()); }
#endif

DateTime SystemDevice::localNow() { return DateTime::systemNow(); }

} // namespace iw
