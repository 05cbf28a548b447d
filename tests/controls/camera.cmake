# The player's behaviour and the vehicle camera.
iw_add_test(iw_camera_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/HumanBehaviourTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ShipCameraTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FreeCamerasTest.cpp
  LIBS iw_game iw_sqlite iw_bullet iw_engine)
