# The player's behaviour (kept with the other behaviours) and the vehicle camera.
target_sources(iw_game PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/../behaviours/HumanBehaviourScript.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CameraZoom.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ShipCameraScript.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SmoothFollow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VehicleViewConfig.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/register_camera_types.cpp
)
# The free cameras for looking round a level (the development key F2).
target_sources(iw_game PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/FirstPersonSimpleCamera.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FreeCameraSwitch.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LevelOrbitCamera.cpp
)
