list(APPEND IW_ENGINE_SOURCES Mathf.cpp Random.cpp TextFormat.cpp Curve.cpp)
