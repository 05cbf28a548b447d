#pragma once
// The input pass: once per frame every touch is cast through the UI camera against the layer "UI",
// and what it hits is published class-wide: the name of the control pressed in this frame, a
// record per touched control, and the control values that the yoke, the throttle lever and the
// look pad derive from those records. Screens and controls read only this, never raw touches.
#include <map>
#include <string>

#include "controls/InputTouch.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/render.h"

namespace iw {

class InputManager : public Component {
public:
    /// The name of the scene object that carries the UI camera.
    static constexpr const char* uiCameraName = "UICamera";
    /// Touch rays reach this far from the UI camera's near plane.
    static constexpr float rayLength = 100.0f;

    /// The manager that started last.
    static inline Ref<InputManager> instance;
    /// The UI camera, looked up by name when a manager starts.
    static inline Ref<Camera> uiCamera;

    /// The control on which a touch began in this frame ("" when none). A reader that acts on it
    /// sets it to "" so that no other reader acts on the same press.
    static inline std::string clickedButton;
    static inline Vector2 clickedButtonPosition{0, 0};
    /// The control on which a touch ended in this frame.
    static inline std::string clickedButtonUp;
    static inline Vector2 clickedButtonUpPosition{0, 0};
    /// The control under the last touch processed in this frame.
    static inline std::string clickedHoldedObject;
    static inline Vector2 clickedHoldedObjectPosition{0, 0};
    /// This frame's records by control name.
    static inline std::map<std::string, InputTouch> touches;

    /// Steering, −1..1, written by the yoke.
    static inline float roll = 0;
    /// Read by the player's behaviour; no control writes it.
    static inline float pitch = 0;
    /// Engine, −1..1, written by the throttle lever (and zeroed by the end-of-game pages).
    static inline float thrust = 0;
    /// Smoothed look rate, each axis within −20..20, written by the look pad.
    static inline Vector2 lookDirection{0, 0};

    /// While set, the pass does nothing and the last pass's names, records and values stay.
    bool isLocked = false;

    /// Before the first frame: becomes the instance, finds the UI camera, zeroes roll, pitch, thrust.
    void start() override;
    /// Every frame (before every other game component): the input pass, unless locked.
    void update() override;

    /// This frame's record for the named control; null when no touch is on it.
    static InputTouch* getTouch(const std::string& name);
    /// Processes touch `index` of this frame's list at `screenPosition` (pixels): the control it
    /// hits gets its press, release and hold records. A touch that hits nothing, or that fails to
    /// process, leaves no trace.
    void touchHold(const Vector2& screenPosition, int index);
    static void addClickDown(const std::string& name, const Vector2& position, int index);
    static void addClickUp(const std::string& name, const Vector2& position, int index);
    static void addClickHold(const std::string& name, const Vector2& position, int index);
    /// Forgets the published names and the records.
    static void refreshButtonValues();
    /// Runs touchHold for every touch of this frame.
    void detectClickOrTouch();
};

} // namespace iw
