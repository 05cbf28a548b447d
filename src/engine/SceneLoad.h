#pragma once
// A scene being read in the background and waiting for its activation.
#include <future>
#include <memory>
#include <string>

#include "platform/scenes.h"

namespace iw {

class World;
struct SceneData;

class SceneLoad : public AsyncOperation {
public:
    /// In the background (a worker reads the file) or at once (loadScene: the switch is next frame end).
    SceneLoad(std::string name, std::string file, bool background);
    /// Waits for the read: what a caller sees never depends on how fast the worker was.
    float progress() const override;
    bool isDone() const override { return _done; }
    bool allowSceneActivation() const override { return _allow; }
    void setAllowSceneActivation(bool allow) override { _allow = allow; }

    const std::string& sceneName() const { return _name; }
    /// True when activation is allowed; then it waits for the read, so that the switch comes at the
    /// end of the frame in which activation was allowed, however long the read takes.
    bool readyToActivate();
    /// Creates the scene's objects in the world (the old ones are gone already).
    void activate(World& world);
    /// A later load took this one's place; it is done when that one's switch happens.
    void markReplaced() { _done = true; }

private:
    std::string _name;
    std::shared_future<std::shared_ptr<const SceneData>> _data;
    bool _allow = true;
    bool _done = false;
};

} // namespace iw
