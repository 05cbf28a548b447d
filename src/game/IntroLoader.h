#pragma once
// The intro: loads the first real scene in the background while the intro animation plays, and
// lets it take over only when the animation says so.
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/scenes.h"

namespace iw {

class IntroLoader : public Component {
public:
    // Designer-set.
    std::string sceneToLoad;
    /// The loading indicator group, shown once the intro hands over.
    Ref<GameObject> loaderHolder;
    /// A spinning icon inside the indicator.
    Ref<GameObject> loaderIcon;
    /// Degrees per second.
    float speed = 0.0f;

    /// The background load in progress; null before LoadSceneAfterAnimation.
    std::shared_ptr<AsyncOperation> asyncLoad;

    void visitFields(FieldVisitor& v) override;
    /// When created: hides the loading indicator.
    void awake() override;
    /// Every frame: spins the icon about (0, 0, −1).
    void update() override;

    /// Called by the intro animation: starts reading sceneToLoad with its activation held back.
    void LoadSceneAfterAnimation();
    /// Called by the intro animation at its end: shows the indicator and lets the loaded scene take
    /// over as soon as it is read.
    void EnableScene();

private:
    Routine loadSceneRoutine();
};

} // namespace iw
