/*
 * Passes the checkpoint from place to place: a starter sends "doBorn" to a random neighbour, which
 * creates the checkpoint and links it back to itself. When checkPointPassedEvent is called on that
 * place, it picks among its own neighbours in turn. The chain stops at a place without neighbours
 * or when the picked entry is empty.
 */
#include "battle/CheckpointBornPositionScript.h"

#include "battle/CheckpointScript.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/render.h"

namespace iw {

void CheckpointBornPositionScript::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("checkpointPrefab", checkpointPrefab);
    v.field("nearPositions", nearPositions);
    v.field("isStarter", isStarter);
}

void CheckpointBornPositionScript::start() {
    if (auto* mesh = getComponent<MeshRenderer>()) mesh->setEnabled(false);
    if (isStarter) sendBornCommandToRandomNearBornPosition();
}

void CheckpointBornPositionScript::sendBornCommandToRandomNearBornPosition() {
    if (nearPositions.empty()) return;
    // The upper bound is excluded: three neighbours give an index from 0 to 2.
    const int pick = Random::range(0, static_cast<int>(nearPositions.size()));
    if (GameObject* next = nearPositions[static_cast<std::size_t>(pick)].get()) next->sendMessage("doBorn");
}

void CheckpointBornPositionScript::checkPointPassedEvent() { sendBornCommandToRandomNearBornPosition(); }

void CheckpointBornPositionScript::doBorn() {
    if (!checkpointPrefab) {
        Debug::log(gameObject()->name() + ": checkpoint place has no checkpoint template");
        return;
    }
    GameObject* checkpoint =
        Object::instantiate(checkpointPrefab, transform()->position(), transform()->rotation());
    if (!checkpoint) return;
    // The link names this place as the checkpoint's parent, so the next pick can start from its
    // neighbours.
    if (auto* script = checkpoint->getComponent<CheckpointScript>()) script->parentPosition = this;
}

} // namespace iw
