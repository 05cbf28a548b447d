list(APPEND IW_ENGINE_SOURCES Debug.cpp PlayerPrefs.cpp)
