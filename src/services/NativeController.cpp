/*
 * Forwards event names to the analytics service. A page view is an ordinary event with a prefixed
 * name: "menu" goes out as "page view: menu".
 */
#include "services/NativeController.h"

#include "platform/analytics.h"

namespace iw {

void NativeController::trackEvent(const std::string& name) { Analytics::trackEvent(name); }

void NativeController::trackEvent(const std::string& name, const std::string& /*action*/,
                                  const std::string& /*label*/) {
    Analytics::trackEvent(name);
}

void NativeController::trackPage(const std::string& name) { trackEvent(pageViewPrefix + name); }

} // namespace iw
