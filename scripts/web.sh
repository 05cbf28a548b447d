#!/usr/bin/env bash
# The phone build: Ironwake as WebAssembly + WebGL 2, played in a phone's web browser.
#
#   scripts/web.sh build                 install what is missing, build the libraries (cached) and
#                                        the game into build-web/ (the page: build-web/ironwake.html)
#   scripts/web.sh serve [--port N] [--lan]
#                                        build, then serve the page on 127.0.0.1:N (default 8080);
#                                        --lan serves it on every interface, for a phone on the
#                                        same network
#   scripts/web.sh test                  build, then run the browser test (headless chromium in a
#                                        phone's metrics)
#
# The libraries (SDL2, SDL2_mixer, Bullet, SQLite, Dear ImGui) are compiled from Debian's source
# packages, because emscripten's own ports download from the internet. They are cached by version in
# $IRONWAKE_WEB_CACHE (default ~/.cache/ironwake-web), so only the first build pays for them.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}
CACHE=${IRONWAKE_WEB_CACHE:-$HOME/.cache/ironwake-web}
BUILD=$ROOT/build-web

# Debian's emscripten 3.1.6 needs these: an -O2 link loads the acorn module from Debian's node
# folder, and Node 20's fetch breaks the compiler's own node scripts.
export NODE_PATH=/usr/share/nodejs
export EMCC_SKIP_SANITY_CHECK=1

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

log() { echo "web: $*"; }

install_packages() {
  local packages=(emscripten dpkg-dev chromium nodejs xz-utils)
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # Node.js from some archives brings npm itself; Debian's nodejs needs the npm package.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
  if ! ls /etc/apt/sources.list.d/ironwake-src.sources >/dev/null 2>&1; then
    # Source packages come from the same archive as the machine's binary packages.
    log "adding a deb-src entry for Debian's archive"
    $SUDO tee /etc/apt/sources.list.d/ironwake-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    missing+=(update-only)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${packages[@]}"
  fi
}

# Source packages by name and the folder their upstream tarball unpacks to.
SOURCES=(
  "libsdl2 SDL2-2.26.5"
  "libsdl2-mixer SDL2_mixer-2.6.2"
  "bullet bullet3-3.24"
  "sqlite3 sqlite3-3.40.1"
  "imgui imgui-1.86"
)
# The libraries' folder is named after the emscripten that built them: read only once it is
# installed, or a first run would cache them under an unknown version and the next build them again.
set_prefix() {
  local version
  version=$(emcc --version 2>/dev/null | head -1 | sed 's/.*) \([0-9.]*\).*/\1/' || true)
  PREFIX=$CACHE/prefix-em${version:-unknown}-sdl2.26.5-mix2.6.2-bullet3.24-sqlite3.40.1-imgui1.86-v1
}

fetch_sources() {
  mkdir -p "$CACHE/src"
  for entry in "${SOURCES[@]}"; do
    read -r package folder <<<"$entry"
    [ -d "$CACHE/src/$folder" ] && continue
    log "fetching the source of $package"
    (cd "$CACHE/src" && apt-get source --download-only "$package" >/dev/null 2>&1 &&
       for t in "${package}"_*.orig.tar.*; do tar xf "$t"; done)
    [ -d "$CACHE/src/$folder" ] || { echo "web: $package did not unpack to $folder" >&2; exit 1; }
  done
}

build_cmake_library() { # name source-folder cmake-options...
  local name=$1 src=$2
  shift 2
  [ -f "$PREFIX/.done-$name" ] && return
  log "building $name (once; cached in $PREFIX)"
  rm -rf "$CACHE/build/$name"
  emcmake cmake -S "$src" -B "$CACHE/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@" >"$CACHE/build/$name.log" 2>&1 ||
    { tail -30 "$CACHE/build/$name.log"; exit 1; }
  cmake --build "$CACHE/build/$name" -j "$JOBS" >>"$CACHE/build/$name.log" 2>&1 &&
    cmake --install "$CACHE/build/$name" >>"$CACHE/build/$name.log" 2>&1 ||
    { tail -30 "$CACHE/build/$name.log"; exit 1; }
  touch "$PREFIX/.done-$name"
}

build_sqlite() {
  [ -f "$PREFIX/.done-sqlite" ] && return
  log "building sqlite (once)"
  local b=$CACHE/build/sqlite
  rm -rf "$b" && mkdir -p "$b" "$PREFIX/include" "$PREFIX/lib"
  # The amalgamation is made by the host's configure; only the compile is for the web.
  (cd "$b" && "$CACHE/src/sqlite3-3.40.1/configure" --disable-tcl >/dev/null 2>&1 && make sqlite3.c >/dev/null 2>&1)
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1
  emar rcs "$PREFIX/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$CACHE/src/sqlite3-3.40.1/src/sqlite3ext.h" "$PREFIX/include/" 2>/dev/null ||
    cp "$b/sqlite3.h" "$PREFIX/include/"
  touch "$PREFIX/.done-sqlite"
}

build_imgui() {
  [ -f "$PREFIX/.done-imgui" ] && return
  log "building imgui (once)"
  local s=$CACHE/src/imgui-1.86 b=$CACHE/build/imgui
  rm -rf "$b" && mkdir -p "$b" "$PREFIX/include/imgui" "$PREFIX/lib"
  for f in imgui imgui_draw imgui_tables imgui_widgets; do
    em++ -O2 -std=c++17 -c "$s/$f.cpp" -I"$s" -o "$b/$f.o"
  done
  emar rcs "$PREFIX/lib/libimgui.a" "$b"/*.o
  cp "$s"/imgui.h "$s"/imconfig.h "$s"/imgui_internal.h "$s"/imstb_*.h "$PREFIX/include/imgui/"
  touch "$PREFIX/.done-imgui"
}

# Header-only libraries come from the machine's Debian packages, copied so that the web build
# never sees the rest of /usr/include.
copy_headers() {
  [ -f "$PREFIX/.done-headers" ] && return
  mkdir -p "$PREFIX/include"
  cp -r /usr/include/glm /usr/include/nlohmann /usr/include/stb "$PREFIX/include/"
  [ -d /usr/include/msgpack ] && cp -r /usr/include/msgpack /usr/include/msgpack.hpp "$PREFIX/include/" || true
  touch "$PREFIX/.done-headers"
}

build_dependencies() {
  set_prefix
  fetch_sources
  mkdir -p "$PREFIX" "$CACHE/build"
  # SDL's configure checks are known for this SDL and emscripten: seeding them saves minutes.
  build_cmake_library sdl2 "$CACHE/src/SDL2-2.26.5" -C "$ROOT/web/sdl2-emscripten-checks.cmake" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF
  build_cmake_library sdl2_mixer "$CACHE/src/SDL2_mixer-2.6.2" -DBUILD_SHARED_LIBS=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX"
  build_cmake_library bullet "$CACHE/src/bullet3-3.24" -DBUILD_SHARED_LIBS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
  build_sqlite
  build_imgui
  copy_headers
}

build_game() {
  build_dependencies
  log "building the game into build-web/"
  emcmake cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DIRONWAKE_WEB_PREFIX="$PREFIX" >/dev/null
  cmake --build "$BUILD" -j "$JOBS"
  log "the page is build-web/ironwake.html"
}

serve() {
  local port=8080 host=127.0.0.1
  while [ $# -gt 0 ]; do
    case $1 in
      --port) port=$2; shift 2 ;;
      --lan) host=0.0.0.0; shift ;;
      *) echo "usage: scripts/web.sh serve [--port N] [--lan]" >&2; exit 2 ;;
    esac
  done
  build_game
  log "serving http://$host:$port/ironwake.html (Ctrl-C stops)"
  exec node "$ROOT/web/serve.mjs" --root "$BUILD" --host "$host" --port "$port"
}

cmd=${1:-build}
[ $# -gt 0 ] && shift
case $cmd in
  deps) install_packages; build_dependencies ;;
  build) install_packages; build_game ;;
  serve) install_packages; serve "$@" ;;
  test) install_packages; build_game; (cd "$ROOT/web/test" && bash run.sh "$BUILD") ;;
  *) echo "usage: scripts/web.sh build | serve [--port N] [--lan] | test" >&2; exit 2 ;;
esac
