#pragma once
// A place where a checkpoint can appear. Each knows its neighbouring places; a passed checkpoint
// makes the next one appear at a random neighbour of the place it came from, so a chain of
// checkpoints leads the player around. A starter place starts its own chain.
#include <vector>

#include "platform/engine.h"

namespace iw {

class CheckpointBornPositionScript : public Component {
public:
    /// The checkpoint to create here.
    const Template* checkpointPrefab = nullptr;
    /// The neighbouring places (each carries this component).
    std::vector<Ref<GameObject>> nearPositions;
    /// This place starts a chain.
    bool isStarter = false;

    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: hides its own marker mesh and, when it is a starter, starts the chain.
    void start() override;

    /// Sends "doBorn" to a random neighbour; nothing when it has none.
    void sendBornCommandToRandomNearBornPosition();
    /// Target of the message "doBorn": creates the checkpoint here.
    void doBorn();
    /// The same as sendBornCommandToRandomNearBornPosition; not called.
    void checkPointPassedEvent();
};

} // namespace iw
