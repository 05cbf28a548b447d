// The installed device's local time, falling back to the system clock.
#include "platform/device.h"

namespace iw {

DateTime Device::now() {
    Device* d = installed();
    return d ? d->localNow() : DateTime::systemNow();
}

DateTime DateTime::now() { return Device::now(); }

} // namespace iw
