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
    float progress() const override;
    bool isDone() const override { return _done; }
    bool allowSceneActivation() const override { return _allow; }
    void setAllowSceneActivation(bool allow) override { _allow = allow; }

    const std::string& sceneName() const { return _name; }
    /// True once the file has been read and activation is allowed.
    bool readyToActivate();
    /// Creates the scene's objects in the world (the old ones are gone already).
    void activate(World& world);

private:
    std::string _name;
    std::shared_future<std::shared_ptr<const SceneData>> _data;
    bool _allow = true;
    bool _done = false;
};

} // namespace iw
