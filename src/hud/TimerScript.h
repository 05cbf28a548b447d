#pragma once
// The game clock: counts the game's timerTime down (when it starts above 0) or up, in physics
// steps, and shows it as mm:ss outside battles. A countdown that reaches 0 ends the game: the time
// is up.
#include "platform/engine.h"

namespace iw {

class Text;

class TimerScript : public Component {
public:
    bool isDownTimer = false;
    Ref<Text> textMesh;

    void visitFields(FieldVisitor& v) override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
};

} // namespace iw
