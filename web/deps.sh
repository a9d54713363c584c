#!/usr/bin/env bash
# Builds the libraries the web version links (Bullet, SDL2, SQLite, Dear ImGui) for WebAssembly from
# Debian's source packages. Everything goes below DEPS (default build/web/deps) and is built once: a
# stamp file per library says it is done. Header-only libraries (glm, nlohmann-json, stb) come from the
# installed -dev packages, linked into DEPS/include so that no other system header leaks into the build.
#   web/deps.sh [DEPS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$root/build/web/deps}
jobs=${BACKROAD_JOBS:-2}
mkdir -p "$deps/src" "$deps/lib" "$deps/include"
deps=$(cd "$deps" && pwd)
cflags=(-O2)

say() { echo "web deps: $*" >&2; }

# apt-get source needs a deb-src line; add one mirroring the first deb line of the system's sources.
ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then return 0; fi
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  local src=/etc/apt/sources.list.d/debian.sources
  if [[ -f $src ]]; then
    say "adding a deb-src entry beside $src"
    awk 'BEGIN{RS="";ORS="\n\n"} /Types: *deb/ && !done {sub(/Types: *deb/,"Types: deb-src"); print; done=1}' "$src" |
      "${sudo[@]}" tee /etc/apt/sources.list.d/backroad-deb-src.sources >/dev/null
  else
    grep -hE '^deb ' /etc/apt/sources.list | head -1 | sed 's/^deb /deb-src /' |
      "${sudo[@]}" tee /etc/apt/sources.list.d/backroad-deb-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update >&2
}

# Unpacks source package $1 into DEPS/src/$1 (once) and prints that folder.
fetch() {
  local pkg=$1 dir=$deps/src/$1
  if [[ ! -f $dir/.unpacked ]]; then
    ensure_deb_src
    rm -rf "$dir" && mkdir -p "$dir/dl"
    say "fetching the source package $pkg"
    (cd "$dir/dl" && apt-get source --download-only "$pkg" >&2 2>/dev/null) ||
      (cd "$dir/dl" && apt-get source --download-only "$pkg" >&2)
    local orig
    orig=$(ls "$dir"/dl/*.orig.tar.* | grep -v 'orig-' | head -1)
    tar -xf "$orig" -C "$dir"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# The one folder a source package's tarball unpacked into.
top() { find "$1" -mindepth 1 -maxdepth 1 -type d ! -name dl | head -1; }

build_bullet() {
  [[ -f $deps/.bullet ]] && return 0
  local s
  s=$(top "$(fetch bullet)")
  say "building Bullet"
  emcmake cmake -S "$s" -B "$deps/bullet-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="${cflags[*]}" -DCMAKE_CXX_FLAGS="${cflags[*]} -w" \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_SHARED_LIBS=OFF >&2
  cmake --build "$deps/bullet-build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >&2
  find "$deps/bullet-build" -name 'lib*.a' -exec cp {} "$deps/lib/" \;
  rm -rf "$deps/include/bullet" && mkdir -p "$deps/include/bullet"
  (cd "$s/src" && find . -name '*.h' -exec cp --parents {} "$deps/include/bullet/" \;)
  touch "$deps/.bullet"
}

build_sdl() {
  [[ -f $deps/.sdl ]] && return 0
  local s
  s=$(top "$(fetch libsdl2)")
  say "building SDL2"
  local dirs=(src src/atomic src/audio src/audio/disk src/audio/dummy src/audio/emscripten src/cpuinfo
    src/dynapi src/events src/file src/filesystem/emscripten src/haptic src/haptic/dummy src/joystick
    src/joystick/emscripten src/joystick/virtual src/loadso/dlopen src/locale src/locale/emscripten src/misc
    src/misc/emscripten src/power src/power/emscripten src/render src/render/opengles2 src/render/software
    src/sensor src/sensor/dummy src/stdlib src/thread src/thread/generic src/timer src/timer/unix src/video
    src/video/emscripten src/video/yuv2rgb src/hidapi src/main/dummy)
  local out=$deps/sdl-build
  rm -rf "$out" && mkdir -p "$out"
  local files=()
  for d in "${dirs[@]}"; do for f in "$s/$d"/*.c; do [[ -f $f ]] && files+=("$f"); done; done
  local i=0 f
  for f in "${files[@]}"; do
    i=$((i + 1))
    emcc "${cflags[@]}" -w -I"$s/include" -c "$f" -o "$out/$i.o" &
    # Keep at most $jobs compilers running.
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n || { say "SDL2: $f did not compile"; exit 1; }; done
  done
  while [[ $(jobs -rp | wc -l) -gt 0 ]]; do wait -n || { say "SDL2: a source did not compile"; exit 1; }; done
  emar rcs "$deps/lib/libSDL2.a" "$out"/*.o
  rm -rf "$deps/include/SDL2" && cp -r "$s/include" "$deps/include/SDL2"
  touch "$deps/.sdl"
}

build_sqlite() {
  [[ -f $deps/.sqlite ]] && return 0
  local s
  s=$(top "$(fetch sqlite3)")
  say "building SQLite"
  if [[ ! -f $s/sqlite3.c ]]; then
    (cd "$s" && ./configure >/dev/null && make sqlite3.c >&2)
  fi
  emcc "${cflags[@]}" -w -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 -c "$s/sqlite3.c" -o "$deps/sqlite3.o"
  emar rcs "$deps/lib/libsqlite3.a" "$deps/sqlite3.o"
  cp "$s/sqlite3.h" "$deps/include/"
  touch "$deps/.sqlite"
}

build_imgui() {
  [[ -f $deps/.imgui ]] && return 0
  local s
  s=$(top "$(fetch imgui)")
  say "building Dear ImGui"
  rm -rf "$deps/include/imgui" && mkdir -p "$deps/include/imgui/backends"
  cp "$s"/*.h "$deps/include/imgui/"
  cp "$s"/backends/imgui_impl_sdl.{h,cpp} "$s"/backends/imgui_impl_opengl3.{h,cpp} \
    "$s"/backends/imgui_impl_opengl3_loader.h "$deps/include/imgui/backends/" 2>/dev/null || true
  local objs=()
  for f in imgui imgui_draw imgui_tables imgui_widgets; do
    em++ "${cflags[@]}" -w -c "$s/$f.cpp" -o "$deps/imgui_$f.o"
    objs+=("$deps/imgui_$f.o")
  done
  emar rcs "$deps/lib/libimgui.a" "${objs[@]}"
  touch "$deps/.imgui"
}

# The desktop links Debian's libstb; here the implementations are compiled from its headers.
build_stb() {
  [[ -f $deps/.stb ]] && return 0
  say "building stb_image"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n' \
    >"$deps/stb.c"
  emcc "${cflags[@]}" -w -I"$deps/include" -c "$deps/stb.c" -o "$deps/stb.o"
  emar rcs "$deps/lib/libstb.a" "$deps/stb.o"
  touch "$deps/.stb"
}

link_headers() {
  local h
  for h in glm nlohmann; do ln -sfn "/usr/include/$h" "$deps/include/$h"; done
  ln -sfn /usr/include/stb "$deps/include/stb"
}

link_headers
build_stb
build_sqlite
build_imgui
build_bullet
build_sdl
say "ready in $deps"
