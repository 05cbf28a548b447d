#pragma once
// Scenes by name (content/scenes/<name>.json). Loading replaces every object except those kept
// across scene loads; the switch happens at the end of a frame.
#include <memory>
#include <string>

namespace iw {

/// The progress of a background scene load.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    /// 0 … 0.9 while reading; stays at 0.9 while activation is held back; 1 when done.
    virtual float progress() const = 0;
    virtual bool isDone() const = 0;
    virtual bool allowSceneActivation() const = 0;
    /// While false the loaded scene waits; set it true to let the switch happen at the end of a frame.
    virtual void setAllowSceneActivation(bool allow) = 0;
};

class SceneManager {
public:
    /// Starts reading the scene in the background; null (logged) for an unknown scene.
    static std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
    /// Switches to the scene at the end of this frame.
    static void loadScene(const std::string& name);
    /// Loads the active scene again.
    static void reloadActiveScene();
    static std::string activeSceneName();
    static bool sceneExists(const std::string& name);
    /// True when the scene's file places an object of this name (directly, or as the root or a
    /// child of a template it places), without loading it. False for an unknown scene.
    static bool sceneHasObject(const std::string& scene, const std::string& objectName);
};

} // namespace iw
