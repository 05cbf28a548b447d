list(APPEND IW_ENGINE_TEST_SOURCES LifecycleTest.cpp SceneContentTest.cpp FrameLoopFaultsTest.cpp ContentFaultsTest.cpp
     TransformPoseTest.cpp)
list(APPEND IW_ENGINE_TEST_SOURCES DeviceTest.cpp)
