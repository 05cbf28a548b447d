#pragma once
// How a vehicle announces its weapon releases to the other players of an online room: the remote
// calls by name and the network ids of target vehicles. The online code installs a channel; with
// none installed (offline) nothing is sent and no target has a network id.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace iw {

class Transform;
class WaterVehicleScript;

class WeaponRemoteCalls {
public:
    using Argument = std::variant<int, Vector3, std::string>;

    class Channel {
    public:
        virtual ~Channel() = default;
        /// Sends the remote call `method` of `sender`'s networked object to every other player.
        virtual void sendToOthers(WaterVehicleScript& sender, const std::string& method,
                                  const std::vector<Argument>& arguments) = 0;
        /// The network id of the networked object on `target`'s scene object; none when it has none.
        virtual std::optional<int> networkIdOf(const Transform& target) const = 0;
    };

    /// Installs the channel (null: offline again). The caller keeps it alive while installed.
    static void install(Channel* channel) { channel_() = channel; }
    static Channel* installed() { return channel_(); }

    /// Sends through the installed channel; does nothing without one.
    static void send(WaterVehicleScript& sender, const std::string& method, const std::vector<Argument>& arguments) {
        if (Channel* c = channel_()) c->sendToOthers(sender, method, arguments);
    }
    static std::optional<int> networkIdOf(const Transform& target) {
        if (Channel* c = channel_()) return c->networkIdOf(target);
        return std::nullopt;
    }

private:
    static Channel*& channel_() {
        static Channel* channel = nullptr;
        return channel;
    }
};

} // namespace iw
