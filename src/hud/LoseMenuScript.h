#pragma once
// The defeat page: when first shown it saves the store, lets go of the throttle and freezes the
// game 10 s later.
#include "platform/engine.h"

namespace iw {

class Text;

class LoseMenuScript : public Component {
public:
    /// Set in the scene; the code does not write it.
    Ref<Text> description;

    void visitFields(FieldVisitor& v) override;
    void start() override;
    /// Timed call: freezes game time.
    void finish();

    static constexpr float finishDelay = 10.0f;
};

} // namespace iw
