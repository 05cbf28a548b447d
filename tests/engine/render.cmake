list(APPEND IW_ENGINE_TEST_SOURCES RenderStateTest.cpp MeshLibraryTest.cpp AudioMixTest.cpp SoundLibraryTest.cpp)
