#pragma once
// Adds a resource object ("Other/" + resourceName) to the scene shortly after the scene starts, and
// removes it with itself.
#include <string>

#include "platform/engine.h"

namespace iw {

class ResourceLoaderScript : public Component {
public:
    /// Designer-set: the template's name under "Other/".
    std::string resourceName;
    /// The object created by loadResource; null before.
    Ref<GameObject> instantiatedObject;

    void visitFields(FieldVisitor& v) override;
    /// Before the first frame: schedules loadResource after loadDelay seconds of game time.
    void start() override;
    /// Destroys the created object with this component.
    void onDestroy() override;
    /// Timed call: instantiates the template (a missing template is logged and nothing is created).
    void loadResource();

    static constexpr float loadDelay = 0.2f;
    static constexpr const char* folder = "Other/";
};

} // namespace iw
