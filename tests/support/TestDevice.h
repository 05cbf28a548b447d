#pragma once
// A device for tests: reachability and local time as the test sets them; installed while it lives.
#include "platform/device.h"

namespace iw::test {

class TestDevice final : public Device {
public:
    NetworkReachability reachable = NetworkReachability::ReachableViaLocalAreaNetwork;
    DateTime time{2026, 12, 23, 12, 0, 0};

    TestDevice() : _previous(installed()) { install(this); }
    ~TestDevice() override {
        if (installed() == this) install(_previous);
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    NetworkReachability reachability() override { return reachable; }
    DateTime localNow() override { return time; }

private:
    Device* _previous;
};

} // namespace iw::test
