#pragma once
// Marks the loading page that the screens show while a scene loads. Its texts are set by the
// designer; the component itself changes nothing.
#include "platform/engine.h"
#include "platform/ui.h"

namespace iw {

class LoadingMenuScript : public Component {
public:
    Ref<Text> title;
    Ref<Text> description;

    void visitFields(FieldVisitor& v) override;
};

} // namespace iw
