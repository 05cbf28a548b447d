/*
 * Splits a scene change between two calls from the intro animation: the first starts the read with
 * activation held, the second releases it. Both work on asyncLoad, so LoadSceneAfterAnimation must
 * come first; EnableScene can release only an operation that is already stored there.
 */
#include "game/IntroLoader.h"

#include "platform/fields.h"
#include "platform/time.h"

namespace iw {

namespace {
const Vector3 kIconAxis{0.0f, 0.0f, -1.0f};
}

void IntroLoader::visitFields(FieldVisitor& v) {
    Component::visitFields(v);
    v.field("sceneToLoad", sceneToLoad);
    v.field("loaderHolder", loaderHolder);
    v.field("loaderIcon", loaderIcon);
    v.field("speed", speed);
}

void IntroLoader::awake() {
    if (loaderHolder) loaderHolder->setActive(false);
}

void IntroLoader::update() {
    // Scaling by the frame time keeps the rate independent of the frame rate: at speed 90, a frame
    // of 0.1 s turns the icon 9 degrees.
    if (loaderIcon)
        loaderIcon->transform()->setLocalRotation(loaderIcon->transform()->localRotation() *
                                                  Rotations::angleAxis(speed * Time::deltaTime(), kIconAxis));
}

void IntroLoader::LoadSceneAfterAnimation() { startCoroutine(loadSceneRoutine()); }

Routine IntroLoader::loadSceneRoutine() {
    asyncLoad = SceneManager::loadSceneAsync(sceneToLoad);
    if (!asyncLoad) co_return;
    asyncLoad->setAllowSceneActivation(false);
    while (!asyncLoad->isDone())
        co_await nextFrame();
}

void IntroLoader::EnableScene() {
    if (loaderHolder) loaderHolder->setActive(true);
    if (asyncLoad) asyncLoad->setAllowSceneActivation(true);
}

} // namespace iw
