#pragma once
// The earnings counter of free roaming and the arena: coins for distance sailed (each further unit
// of distance pays a little more) and for kills, shown as a running total and as a hint.
#include <string>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Text;

class CoinsUIScript : public Component {
public:
    /// The counter created last; null when none lives.
    static inline Ref<CoinsUIScript> instance;

    int startCoins = 0;
    float startDistance = 0;
    /// Distance units already paid for.
    int pastDistance = 0;
    /// The vehicle's pastDistanceReward.
    int reward = 0;
    Ref<Text> textMesh;

    void visitFields(FieldVisitor& v) override;
    /// When created: becomes the instance; outside free roaming and the arena it removes itself.
    void awake() override;
    /// Before the first frame: the starting coins and distance, "Earnings: 0$", and in free roaming
    /// the distance check every 0.5 s.
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Pays `coins` into the profile (not in a battle) and shows the total earned.
    void setCoins(int coins);
    /// Coins earned since the scene started.
    int getEarnedTotalCoins();
    /// Timed call: pays at most one distance unit.
    void checkDistance();
    /// Timed call: the text back to white and its normal size.
    void resetText();

    /// Money as the HUD writes it: "12K$" from 10 000, "2M$" from 1 000 000, else "9999$".
    static std::string moneyText(int coins);

    static constexpr float checkInterval = 0.5f;
    static constexpr float hintSeconds = 3.0f;
    static constexpr float growth = 1.1f;
    static constexpr float resetDelay = 1.0f;

private:
    void scheduleChecks();
    bool _started = false;
    bool _enlarged = false;
    Vector3 _normalScale{1, 1, 1};
};

} // namespace iw
