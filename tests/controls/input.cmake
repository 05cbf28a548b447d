# The input pass, the yoke, the throttle lever, the look pad, scripted touches and the autopilot.
iw_add_test(iw_input_tests
  SOURCES InputPassTest.cpp ControlsTest.cpp HeadlessInputTest.cpp
  LIBS iw_game iw_sqlite iw_bullet iw_engine)
