#pragma once
// Shows the profile's coins with "$": in the first frame after it is started or enabled, then
// every 29th frame.
#include "platform/engine.h"

namespace iw {

class Text;

class ShowMoneyScript : public Component {
public:
    Ref<Text> textMesh;
    /// Frames since the text was last written.
    int counter = 0;

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void onEnable() override;
    void update() override;

    static constexpr int refreshFrames = 29;
};

} // namespace iw
