/*
 * Counts each request for the rating prompt and logs one line for it.
 */
#include "services/RateUsUtil.h"

#include "platform/log.h"

namespace iw {

namespace {
int requestCount = 0;
}

void RateUsUtil::showDialog() {
    ++requestCount;
    Debug::log(logLine);
}

int RateUsUtil::requests() { return requestCount; }

} // namespace iw
