#pragma once
// The base of the screen controllers (the in-game pages and the front-end pages). Each concrete
// controller passes itself as T: MenuController<T> gives it a class-wide instance that the rest of
// the game reaches without a reference, and a way to open a page after a delay by naming the
// operation to run. The pages themselves belong to the concrete controllers.
#include <set>
#include <string>

#include "game/SceneLoaderScript.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"

namespace iw {

template <class T> class MenuController : public Component {
public:
    /// The controller of kind T created most recently; null when none lives.
    static T* instance() { return _instance.get(); }

    /// When the controller is created: it becomes the instance of its kind, replacing an earlier
    /// one. A concrete controller that adds its own creation step calls this first.
    void awake() override { _instance = Ref<T>(getComponent<T>()); }

    /// A disabled controller loses the page calls still waiting. A concrete controller that adds its
    /// own step calls this too.
    void onDisable() override {
        for (const std::string& method : _pendingMethods)
            cancelInvoke(method);
        _pendingMethods.clear();
    }

    /// Calls the controller's operation `method` (a name its class registered) once, after `delay`
    /// seconds of game time: a paused game holds the call back.
    void invokeMethod(const std::string& method, float delay) {
        _pendingMethods.insert(method);
        invoke(method, delay);
    }

    /// What the back key does; by default only a log line.
    virtual void backButtonPressed() { Debug::log("back button pressed"); }

    /// Calls backButtonPressed when the back key went down in this frame. No controller calls it
    /// yet, so the back key has no effect.
    void backButtonHandler() {
        if (Input::getKeyDown(backKey)) backButtonPressed();
    }

    /// A scene switch for later: remembers the scene and marks the controller as loading.
    void loadScene(const std::string& name) {
        sceneName = name;
        isLoadingScene = true;
    }
    /// Loads the remembered scene (register it as a timed call to defer it).
    void lateOpenScene() { SceneLoaderScript::loadScene(sceneName); }

    bool isLoadingScene = false;
    std::string sceneName;

    static constexpr const char* backKey = "escape";

private:
    static inline Ref<T> _instance;
    std::set<std::string> _pendingMethods;
};

} // namespace iw
