#pragma once
// The enemy counter of a battle: enemies destroyed out of the battle's enemies, refreshed every
// second.
#include "platform/engine.h"

namespace iw {

class Text;

class BattleUIScript : public Component {
public:
    Ref<Text> textMesh;

    void visitFields(FieldVisitor& v) override;
    /// When created: outside a battle it removes itself.
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    /// Timed call: destroyed / enemyCount.
    void updateText();

    static constexpr float refreshInterval = 1.0f;

private:
    bool _started = false;
};

} // namespace iw
