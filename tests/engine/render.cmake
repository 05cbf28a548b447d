list(APPEND IW_ENGINE_TEST_SOURCES RenderStateTest.cpp MeshLibraryTest.cpp AudioClipFieldTest.cpp UiShownTest.cpp AnimatorClipsTest.cpp)
