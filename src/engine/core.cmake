list(APPEND IW_ENGINE_SOURCES SceneObjects.cpp World.cpp Content.cpp QualitySettings.cpp)
list(APPEND IW_ENGINE_SOURCES Device.cpp)
