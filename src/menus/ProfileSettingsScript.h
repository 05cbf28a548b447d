#pragma once
// The small profile card of the home screen: the nickname and the flag. The profile refreshes the
// card enabled last whenever the flag changes.
#include "platform/engine.h"
#include "platform/ui.h"

namespace iw {

class ProfileSettingsScript : public Component {
public:
    Ref<Text> nickName;
    Ref<Image> flag;

    /// The card enabled last; null when none is alive.
    static ProfileSettingsScript* instance() { return _instance.get(); }

    void visitFields(FieldVisitor& v) override;
    /// Becomes the instance and shows the profile.
    void onEnable() override;
    /// Shows the profile's nickname and flag picture again.
    void updateData();

private:
    static inline Ref<ProfileSettingsScript> _instance;
};

} // namespace iw
