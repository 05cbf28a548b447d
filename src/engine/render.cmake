# Rendering, interface and audio state (owned by the window work).
list(APPEND IW_ENGINE_SOURCES render/Camera.cpp render/RenderState.cpp render/Animator.cpp render/UiState.cpp
     render/Audio.cpp render/AudioMix.cpp render/SoundLibrary.cpp render/RegisterRenderTypes.cpp
     render/MeshLibrary.cpp)
# Touches, keys and the screen size (fed by the windowed backend, scripts and tests).
list(APPEND IW_ENGINE_SOURCES render/Input.cpp)
