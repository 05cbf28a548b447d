#pragma once
// The single way the game's screens switch scenes. Every switch is also reported as a page view.
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/scenes.h"

namespace iw {

class SceneLoaderScript : public Component {
public:
    /// Reports the page view `name`, then loads that scene in the background; it replaces every
    /// scene object (except those kept across loads) at the end of the frame in which it is read.
    /// Null (logged by the scene manager) for an unknown scene.
    static std::shared_ptr<AsyncOperation> loadScene(const std::string& name);
    /// Reports the page view of the active scene and loads it again in the background.
    static std::shared_ptr<AsyncOperation> restartScene();
};

} // namespace iw
