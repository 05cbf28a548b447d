// The system device: reachability from the machine's network interfaces, the time from its clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "backends/headless/SystemDevice.h"

using namespace iw;
using Reach = Device::NetworkReachability;

// Reachability is worked out from a plain list of interfaces, so cases such as a pulled cable can
// be tested without touching the machine's network.
TEST(SystemDeviceTest, TheSystemDeviceIsReachableThroughAnInterfaceThatIsUpWithAnAddress) {
    using I = SystemDevice::Interface;
    struct Case {
        const char* what;
        std::vector<I> interfaces;
        Reach expected;
    };
    // The flags after the name are, in order: up, running, loopback, has an address. The cases
    // below differ in one or more of them.
    const I loopback{"lo", true, true, true, true};
    const I wired{"eth0", true, true, false, true};
    const Case cases[] = {
        {"no interfaces", {}, Reach::NotReachable},
        {"loopback only", {loopback}, Reach::NotReachable},
        {"a wired network", {loopback, wired}, Reach::ReachableViaLocalAreaNetwork},
        {"a cable pulled out", {loopback, I{"eth0", true, false, false, true}}, Reach::NotReachable},
        {"switched off", {I{"wlan0", false, false, false, true}}, Reach::NotReachable},
        {"no address yet", {I{"wlan0", true, true, false, false}}, Reach::NotReachable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemDevice::reachabilityOf(c.interfaces), c.expected) << c.what;

    SystemDevice device;
    // The two clocks are read one after the other, so a difference of up to two seconds is
    // accepted.
    EXPECT_LE(std::llabs(device.localNow().totalSeconds() - DateTime::systemNow().totalSeconds()), 2);
    // The machine's real network is unknown here, so the device is compared with the rule applied
    // to its own interfaces.
    EXPECT_EQ(device.reachability(), SystemDevice::reachabilityOf(SystemDevice::interfaces()));
}
