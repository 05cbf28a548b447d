list(APPEND IW_ENGINE_TEST_SOURCES LifecycleTest.cpp SceneContentTest.cpp)
