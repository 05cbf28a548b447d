list(APPEND IW_ENGINE_TEST_SOURCES PrefsStoreTest.cpp DebugTest.cpp StoreFailuresTest.cpp)
