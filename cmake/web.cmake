# The phone build (emscripten): the libraries come from the prefix that scripts/web.sh builds from
# Debian's source packages. Each gets an imported target under the name the desktop build's
# find_package or pkg-config gives it, so the folders under src/ build unchanged.
if(NOT IRONWAKE_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs -DIRONWAKE_WEB_PREFIX=<prefix> (scripts/web.sh sets it)")
endif()
set(P ${IRONWAKE_WEB_PREFIX})
# libc++ 13 has coroutines only as <experimental/coroutine>, which clang 14 flags as deprecated.
# Exceptions: wasm's own (no threads are used, so nothing is lost).
add_compile_options(-Wno-deprecated-experimental-coroutine -fwasm-exceptions)
add_link_options(-fwasm-exceptions)

function(iw_web_target name)
  cmake_parse_arguments(T "" "" "INCLUDES;LIBS;OPTIONS;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(T_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${T_INCLUDES}")
  endif()
  if(T_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${T_LIBS}")
  endif()
  if(T_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_OPTIONS "${T_OPTIONS}")
  endif()
  if(T_LINK)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${T_LINK}")
  endif()
endfunction()

# No threads in the page: the scene reader runs in place (see the engine's scene loading).
iw_web_target(Threads::Threads)
iw_web_target(glm::glm INCLUDES ${P}/include)
iw_web_target(nlohmann_json::nlohmann_json INCLUDES ${P}/include)
iw_web_target(SQLite::SQLite3 INCLUDES ${P}/include LIBS ${P}/lib/libsqlite3.a)
iw_web_target(PkgConfig::BULLET INCLUDES ${P}/include/bullet
  LIBS "${P}/lib/libBulletDynamics.a;${P}/lib/libBulletCollision.a;${P}/lib/libLinearMath.a")
iw_web_target(SDL2::SDL2 INCLUDES ${P}/include/SDL2 LIBS ${P}/lib/libSDL2.a LINK "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
iw_web_target(SDL2_mixer::SDL2_mixer INCLUDES ${P}/include/SDL2 LIBS "${P}/lib/libSDL2_mixer.a;${P}/lib/libSDL2.a")
# The renderer loads GL through epoxy on the desktop; in the page WebGL 2 is ES 3.0 itself.
iw_web_target(PkgConfig::EPOXY INCLUDES ${CMAKE_SOURCE_DIR}/web/shim)
iw_web_target(PkgConfig::STB INCLUDES ${P}/include/stb LIBS iw_web_stb)
iw_web_target(PkgConfig::IMGUI INCLUDES ${P}/include/imgui LIBS ${P}/lib/libimgui.a)
iw_web_target(msgpackc-cxx INCLUDES ${P}/include OPTIONS -DMSGPACK_NO_BOOST)
iw_web_target(PkgConfig::ENET INCLUDES ${P}/include LIBS ${P}/lib/libenet.a)

# Debian's libstb carries the implementations in a shared library; the page compiles them itself.
add_library(iw_web_stb STATIC ${CMAKE_SOURCE_DIR}/web/stb_implementations.c)
target_include_directories(iw_web_stb SYSTEM PRIVATE ${P}/include/stb)
unset(P)
