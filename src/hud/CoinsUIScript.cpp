/*
 * Pays the player for distance sailed in free roaming and shows what has been earned since this
 * component started. The start method records the profile's distance and coins as baselines, and
 * checkDistance compares against the first of them. Each new whole unit goes through setCoins,
 * which credits the profile and highlights the text until the delayed resetText undoes it.
 */
#include "hud/CoinsUIScript.h"

#include <cmath>

#include "data/PlayerModel.h"
#include "data/Vehicle.h"
#include "game/GameManager.h"
#include "hud/GameMenuController.h"
#include "platform/fields.h"
#include "platform/ui.h"

namespace iw {

namespace {
constexpr int kMillion = 1000000;
constexpr int kThousand = 1000;
constexpr int kShortenFromThousands = 10000;
constexpr float kRewardGrowthUnits = 50.0f;
const char* kEarnings = "Earnings: ";
} // namespace

void CoinsUIScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("textMesh", textMesh);
}

std::string CoinsUIScript::moneyText(int coins) {
    // Integer division drops the remainder: 1999999 reads "1M$", 12500 reads "12K$", and 9999 is
    // still written in full.
    if (coins >= kMillion) return std::to_string(coins / kMillion) + "M$";
    if (coins >= kShortenFromThousands) return std::to_string(coins / kThousand) + "K$";
    return std::to_string(coins) + "$";
}

void CoinsUIScript::awake() {
    instance = this;
    const GameManager::GameType type = GameManager::instance().gameType;
    if (type != GameManager::GameType::FREE && type != GameManager::GameType::ONLINE_ARENA) {
        Debug::log(std::string("Coins: ") + GameManager::gameTypeName(type));
        Object::destroy(this);
    }
}

void CoinsUIScript::onDestroy() {
    // Another component may have taken over the shared reference since, so it is cleared only
    // while it still points here.
    if (instance.get() == this) instance.reset();
}

void CoinsUIScript::start() {
    if (!textMesh) textMesh = getComponent<Text>();
    PlayerModel& profile = PlayerModel::instance();
    startDistance = profile.distance();
    startCoins = profile.coins();
    Vehicle* vehicle = GameManager::instance().getCurrentVehicleModel();
    // With no current vehicle the reward is 0, so distance then pays nothing.
    reward = vehicle ? vehicle->pastDistanceReward : 0;
    _normalScale = transform()->localScale();
    if (textMesh) textMesh->text = std::string(kEarnings) + "0$";
    _started = true;
    scheduleChecks();
}

void CoinsUIScript::scheduleChecks() {
    // In the online arena the component stays but no distance checks are scheduled.
    if (GameManager::instance().gameType == GameManager::GameType::FREE)
        invokeRepeating("checkDistance", 0, checkInterval);
}

void CoinsUIScript::onEnable() {
    if (_started) scheduleChecks();
}

void CoinsUIScript::onDisable() { cancelInvoke("checkDistance"); }

// Measured from the balance, so coins gained or spent elsewhere since the start count as well.
int CoinsUIScript::getEarnedTotalCoins() { return PlayerModel::instance().coins() - startCoins; }

void CoinsUIScript::checkDistance() {
    const float sailed = PlayerModel::instance().distance() - startDistance;
    // At most one unit is paid per check. With 3.7 sailed and pastDistance at 2, the third unit is
    // paid now and the next check returns early; a longer stretch is caught up over several
    // checks.
    if (pastDistance >= static_cast<int>(std::floor(sailed))) return;
    const int k = ++pastDistance;
    const float units = static_cast<float>(k);
    // The payment grows with the distance: with a reward of 10, unit 1 pays 10 (10.2 cut down) and
    // unit 50 pays 2 × 500 = 1000.
    setCoins(static_cast<int>((units / kRewardGrowthUnits + 1) * (static_cast<float>(reward) * units)));
}

void CoinsUIScript::setCoins(int coins) {
    if (GameManager::instance().gameType == GameManager::GameType::BATTLE) return;
    PlayerModel::instance().earnCoins(coins);
    // Read after the credit, so the total shown includes this payment.
    const int earned = getEarnedTotalCoins();
    const std::string money = moneyText(earned);
    if (GameMenuController* menu = GameMenuController::instance())
        menu->showHint("<Color=Green> " + std::string(kEarnings) + money + " </Color>", hintSeconds);
    if (textMesh) {
        // The running total, not only the hint, so the player sees what the trip has paid.
        textMesh->text = kEarnings + money;
        textMesh->color = Color::green();
    }
    // A second payment before the reset must not take the enlarged scale as the normal one, or the
    // text would keep growing.
    if (!_enlarged) {
        _normalScale = transform()->localScale();
        transform()->setLocalScale(_normalScale * growth);
        _enlarged = true;
    }
    invoke("resetText", resetDelay);
}

void CoinsUIScript::resetText() {
    if (textMesh) textMesh->color = Color::white();
    // The scale is restored only after an enlargement, and clearing the flag lets the next payment
    // enlarge the text again.
    if (_enlarged) transform()->setLocalScale(_normalScale);
    _enlarged = false;
}

} // namespace iw
