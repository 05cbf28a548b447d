list(APPEND IW_ENGINE_TEST_SOURCES MathTest.cpp RandomTest.cpp TextFormatTest.cpp CurveTest.cpp)
