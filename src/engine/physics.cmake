# Physics settings that hold without a physics library (layer matrix, gravity, trigger queries).
# The simulation itself is in src/backends/bullet.
list(APPEND IW_ENGINE_SOURCES physics/PhysicsSettings.cpp)
