#pragma once
// The development key for the free cameras: F2 goes from the game camera to the orbit camera, to
// the first-person walker and back. The chosen rig takes the main camera's tag and the under-water
// viewer; the game camera keeps following the vehicle, unseen, so switching back is seamless.
#include <string>

#include "platform/engine.h"

namespace iw {

class FreeCameraSwitch : public Component {
public:
    enum class View { Game, Orbit, FirstPerson };

    /// The orbit rig's root (with LevelOrbitCamera) and the walker (with FirstPersonSimpleCamera).
    Ref<GameObject> orbitRig;
    Ref<GameObject> walker;
    /// The object that carries the under-water look (SubmergedEffect); it rides on the camera in use.
    std::string viewerName = "UnderwaterViewer";
    std::string key = "f2";

    void visitFields(FieldVisitor& v) override;
    void update() override;
    /// Switches to the next view.
    void next();
    View view() const { return _view; }

private:
    void show(View view);
    View _view = View::Game;
};

} // namespace iw
