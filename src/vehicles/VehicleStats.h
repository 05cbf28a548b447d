#pragma once
// A recorder on the player's vehicle for the run report: health, speed and height statistics,
// sampled every frame. The last summary outlives the vehicle, so a report written after the
// vehicle sank still has it.
#include <string>

#include "platform/engine.h"

namespace iw {

class VehicleStats : public Component {
public:
    struct Summary {
        /// The vehicle's object name without the clone suffix (the catalogue name for the player).
        std::string name;
        int samples = 0;
        float healthStart = 0.0f;
        float healthMin = 0.0f;
        float healthFinal = 0.0f;
        /// |speed| in metres per second.
        float speedMean = 0.0f;
        float speedMax = 0.0f;
        /// World height of the centerOfMass point (0 at the waterline).
        float heightMin = 0.0f;
        float heightMean = 0.0f;
        float heightMax = 0.0f;
        /// Largest heel (roll) and trim (pitch) seen, in degrees from level.
        float maxHeelDegrees = 0.0f;
        float maxTrimDegrees = 0.0f;
        /// Ground covered (horizontal metres) and the net change of heading (degrees, starboard
        /// positive) since the first sample.
        float distance = 0.0f;
        float headingChangeDegrees = 0.0f;
        /// One JSON object with these values (for --report).
        std::string toJson() const;
    };

    /// Every frame: adds one sample of the vehicle on the same object.
    void update() override;
    const Summary& summary() const { return _summary; }

    /// The summary of the most recent recorder; null when none has sampled in this run.
    static const Summary* last();

private:
    Summary _summary;
    double _speedSum = 0.0;
    Vector3 _lastPosition{0, 0, 0};
    float _lastHeading = 0.0f;
    double _heightSum = 0.0;
};

} // namespace iw
