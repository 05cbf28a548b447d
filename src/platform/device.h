#pragma once
// The device the game runs on: whether the internet can be reached, and its local date and time.
// The program installs one device at start (a backend); tests install their own to set both.
#include "platform/text.h"

namespace iw {

class Device {
public:
    enum class NetworkReachability {
        NotReachable,
        ReachableViaCarrierDataNetwork,
        ReachableViaLocalAreaNetwork
    };

    virtual ~Device() = default;
    /// Whether a network that may lead to the internet is up now. Main thread; returns at once.
    virtual NetworkReachability reachability() = 0;
    /// The device's local date and time, to the second.
    virtual DateTime localNow() = 0;

    /// Installs the device the game reads (null: none). The caller keeps ownership.
    static void install(Device* device) { slot() = device; }
    static Device* installed() { return slot(); }
    /// The installed device's reachability; NotReachable when none is installed.
    static NetworkReachability internetReachability() {
        Device* d = installed();
        return d ? d->reachability() : NetworkReachability::NotReachable;
    }
    /// True unless the internet cannot be reached ("PLEASE CHECK YOUR INTERNET CONNECTION!").
    static bool hasInternet() { return internetReachability() != NetworkReachability::NotReachable; }
    /// The installed device's local date and time; the system clock when none is installed.
    /// DateTime::now() answers the same.
    static DateTime now();

private:
    static Device*& slot() {
        static Device* device = nullptr;
        return device;
    }
};

} // namespace iw
