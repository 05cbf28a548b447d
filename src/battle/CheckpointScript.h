#pragma once
// A checkpoint for the player to sail through. Once the player's vehicle touches it, it makes the
// next checkpoint appear, shrinks away and is removed.
#include "platform/engine.h"

namespace iw {

class CheckpointBornPositionScript;
class Collider;

class CheckpointScript : public Component {
public:
    /// Set in the template; not read by the game.
    float timeToAdd = 0.0f;
    /// Move up and aside when passed.
    bool flyAnimation = true;
    /// Set once the player has sailed through.
    bool passed = false;
    /// The place that created it.
    Ref<CheckpointBornPositionScript> parentPosition;

    void visitFields(FieldVisitor& v) override;
    /// Every frame once passed: shrinks to nothing (and flies off), then removes itself.
    void update() override;
    /// The player's vehicle (or any collider whose parent is it) passes the checkpoint.
    void onTriggerEnter(Collider* other) override;
    /// Makes the next checkpoint appear and marks this one passed.
    void makePassed();

    static constexpr float shrinkRate = 2.0f;
    static constexpr float flyRate = 3.0f;
    static constexpr float goneScale = 0.01f;

private:
    static bool isPlayer(const Collider& other);
    void switchOffColliders();
};

} // namespace iw
