// The device interface: the installed device answers reachability and the local time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/device.h"
#include "support/TestDevice.h"

using namespace iw;
using Reach = Device::NetworkReachability;

namespace {
bool within(const DateTime& a, const DateTime& b, std::int64_t seconds) {
    return std::llabs(a.totalSeconds() - b.totalSeconds()) <= seconds;
}
} // namespace

TEST(DeviceTest, TheInstalledDeviceAnswersAndWithoutOneThereIsNoInternet) {
    // The checks that follow describe the state without a device, so one left installed ends the
    // test here.
    ASSERT_EQ(Device::installed(), nullptr);
    EXPECT_EQ(Device::internetReachability(), Reach::NotReachable);
    EXPECT_FALSE(Device::hasInternet());
    // The two clocks are read one after the other, so a second may turn between them.
    EXPECT_TRUE(within(DateTime::now(), DateTime::systemNow(), 2)) << "the system clock without a device";
    {
        // Constructing the device installs it, and leaving the block takes it out again.
        test::TestDevice device;
        EXPECT_TRUE(Device::hasInternet());
        device.reachable = Reach::ReachableViaCarrierDataNetwork;
        EXPECT_TRUE(Device::hasInternet());
        device.reachable = Reach::NotReachable;
        EXPECT_FALSE(Device::hasInternet());
        // Device time stands still until it is set, so the comparisons below can be exact.
        device.time = DateTime{2031, 2, 28, 23, 59, 59};
        EXPECT_EQ(Device::now(), device.time);
        EXPECT_EQ(DateTime::now(), device.time) << "every reader of the date sees the device's";
    }
    EXPECT_EQ(Device::installed(), nullptr);
}
