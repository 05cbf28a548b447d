#pragma once
// A test world for the battle manager and the behaviours: vehicles built in code on their side's
// layer, a game of a chosen kind, and an analytics service that counts events.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleManager.h"
#include "behaviours/register_behaviours_types.h"
#include "engine/Content.h"
#include "game/GameManager.h"
#include "platform/analytics.h"
#include "support/TestWorld.h"
#include "vehicles/WaterVehicleScript.h"

namespace iw::test {

class CountingAnalytics : public AnalyticsService {
public:
    void trackEvent(const std::string& name) override { ++_counts[name]; }
    const std::map<std::string, int>& eventCounts() const override { return _counts; }
    int count(const std::string& name) const {
        auto it = _counts.find(name);
        return it == _counts.end() ? 0 : it->second;
    }

private:
    std::map<std::string, int> _counts;
};

class BattleWorld : public TestWorld {
public:
    /// A behaviour type that makes no behaviour, so that tests attach their own.
    static constexpr auto noBehaviour = static_cast<WaterVehicleScript::BehaviourType>(99);

    explicit BattleWorld(GameManager::GameType type = GameManager::GameType::BATTLE) {
        std::vector<std::pair<int, int>> ignoredPairs;
        content::loadProject(std::string(IRONWAKE_CONTENT_DIR) + "/project.json", ignoredPairs);
        registerBehavioursTypes();
        AnalyticsService::install(&analytics);
        BattleManager::instance().reset();
        GameManager& game = GameManager::instance();
        game.gameType = type;
        game.isGameFinished = false;
        game.ending = {};
        game.currentVehicleScript = nullptr;
    }
    ~BattleWorld() {
        BattleManager::instance().reset();
        GameManager::instance().currentVehicleScript = nullptr;
        AnalyticsService::install(nullptr);
    }

    /// A vehicle on the layer and with the tag of `side` (tag overridable), at `position`.
    WaterVehicleScript* vehicle(const std::string& side, const Vector3& position,
                                const std::string& tag = "") {
        GameObject* object = GameObject::create(side + " vehicle");
        object->setLayer(LayerMask::nameToLayer(side));
        object->setTag(tag.empty() ? side : tag);
        object->transform()->setPosition(position);
        auto* v = object->addComponent<WaterVehicleScript>();
        v->behaviourType = noBehaviour;
        return v;
    }
    /// A vehicle entered in its side's roster under its own instance id.
    WaterVehicleScript* registered(const std::string& side, const Vector3& position,
                                   const std::string& tag = "") {
        WaterVehicleScript* v = vehicle(side, position, tag);
        BattleManager::instance().vehicleBornEvent(v->getInstanceID(), v);
        return v;
    }

    CountingAnalytics analytics;
};

} // namespace iw::test
