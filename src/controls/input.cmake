# The input pass, the on-screen controls, scripted touches and the autopilot.
target_sources(iw_game PRIVATE
  InputManager.cpp
  YokeJoystickScript.cpp
  YokeWheel.cpp
  ThrottleStickScript.cpp
  TouchpadScript.cpp
  ScreenEdgeAnchor.cpp
  VirtualTouches.cpp
  TouchScript.cpp
  Autopilot.cpp
  HeadlessInput.cpp
  register_controls_types.cpp
)
