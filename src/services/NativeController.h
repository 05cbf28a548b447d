#pragma once
// The game's single way to send analytics events. Every other part calls these class-wide
// operations and never talks to the analytics service directly.
#include <string>

#include "platform/engine.h"

namespace iw {

class NativeController : public Component {
public:
    /// Sends the analytics event `name`.
    static void trackEvent(const std::string& name);
    /// Sends the analytics event `name`; the action and the label are not sent.
    static void trackEvent(const std::string& name, const std::string& action, const std::string& label);
    /// Sends the page view of a scene: the event "page view: " + name.
    static void trackPage(const std::string& name);

    static constexpr const char* pageViewPrefix = "page view: ";
};

} // namespace iw
