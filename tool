#!/usr/bin/env bash
# Backroad's one entry point: installs what is missing, builds, tests, plays.
#   ./tool play [ARGS]      build the optimised game (release, with debug symbols) if needed and play it
#   ./tool test             build (debug) and run every test
#   ./tool run ARGS...      the same build, run with ARGS (build output on stderr)
#   ./tool bench [FILTER]   build the release preset and run the benchmarks matching FILTER
#   ./tool bench peer [ROUNDS]  the peer scenes on our runtime and on the peer engine, alternately (default
#                           3 rounds), and the ratios (ours / peer) with their ranges
#   ./tool build [PRESET [TARGET...]]  configure and build a preset (debug, release, asan, tsan, fuzz)
#   ./tool ctest PRESET [CTEST ARGS]  build a preset and run its tests
#   ./tool format [--check] format the C++ sources with clang-format (or only check them)
#   ./tool threads          build under ThreadSanitizer only the tests with "Threads" suites, and run those
#   ./tool web [serve [--lan|--tls] [--port N] | test | lighthouse]  build the web version into build/web/out
#                           (and serve it on 127.0.0.1, or on every interface; or run the browser test
#                           against it; or score it with the npm package lighthouse, installed on demand)
#   ./tool fuzz [NAME [MINUTES]]  run the fuzz target NAME (fuzz/NAME_fuzz.cpp or a content kind) for
#                           MINUTES (default 1, fractions allowed); without NAME, list the targets
#   ./tool soak [MINUTES [SEED]]  drive the AddressSanitizer game with random input (default 2 minutes)
#   ./tool ads-soak MINUTES play menus and levels headless on the simulated ad networks, print the ads funnel
#   ./tool ads-report FILE...  print the ads funnel of analytics logs (analytics.jsonl of the data directory)
#   ./tool refs [--docs] [SCREEN...]  take the screenshots again as the reference pictures (tests/refs),
#                           or with --docs as the README's screenshots (docs/)
#   ./tool listen SCENE SECONDS OUT.wav  play SCENE headless (race, desert, snow, drive-WORLD) and write
#                           what it sounds like to OUT.wav, with its peak, DC, clicks and loudness
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=${BACKROAD_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Installs what a package list names (default: debian-packages.txt) and is missing.
ensure_packages() {
  local list=${1:-$root/debian-packages.txt}
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < "$list"
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "tool: installing missing Debian packages: ${missing[*]}" >&2
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "tool: need root or sudo to install ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  # Two commands started at once would both install: the second waits for the first's dpkg lock instead
  # of failing on it.
  local apt=(apt-get -o DPkg::Lock::Timeout=600)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y "${missing[@]}" >&2 ||
    { DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" update >&2 &&
      DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y "${missing[@]}" >&2; }
}

build() {
  local preset=$1; shift
  ensure_packages
  # A preset whose flags changed configures its folder again.
  if [[ ! -f "build/$preset/CMakeCache.txt" || CMakePresets.json -nt "build/$preset/CMakeCache.txt" ]]; then
    cmake --preset "$preset" >&2
  fi
  local targets=()
  [[ $# -gt 0 ]] && targets=(--target "$@")
  cmake --build --preset "$preset" -j "$jobs" "${targets[@]}" >&2
}

# The web version: libraries from Debian's source packages (built once under build/web/deps), then the
# game with emcmake into build/web/out.
web_build() {
  ensure_packages "$root/web/debian-packages.txt"
  BACKROAD_JOBS=$jobs web/deps.sh "$root/build/web/deps"
  # Linking above -O0 runs the optimiser's JavaScript tools, which need Debian's node modules even when
  # the node on PATH is another one.
  export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
  if [[ ! -f build/web/out/CMakeCache.txt ]]; then
    emcmake cmake -S web -B build/web/out -G Ninja -DBACKROAD_WEB_DEPS="$root/build/web/deps" >&2
  fi
  cmake --build build/web/out -j "$jobs" >&2
}

cmd=${1:-help}
[[ $# -gt 0 ]] && shift
case "$cmd" in
  build)
    build "${1:-debug}" "${@:2}"
    ;;
  test)
    build debug
    ctest --preset debug -j "$jobs" "$@"
    ;;
  ctest)
    preset=${1:?usage: ./tool ctest PRESET [CTEST ARGS]}; shift
    build "$preset"
    ctest --preset "$preset" -j "$jobs" "$@"
    ;;
  run | play)
    # A player gets the fast game; the symbols stay for a debugger or a crash's backtrace.
    build release backroad
    exec "build/release/src/app/backroad" "$@"
    ;;
  bench)
    build release
    if [[ "${1:-}" == peer ]]; then
      # The peer engine's headless server comes from Debian, installed here only (the tests never need it).
      ensure_packages "$root/bench/peer/debian-packages.txt"
      exec python3 bench/peer/run.py build/release/backroad_bench "$(command -v godot3-server)" "${2:-3}"
    fi
    exec build/release/backroad_bench --benchmark_filter="${1:-.}"
    ;;
  ads-soak)
    build debug
    exec "build/debug/src/app/backroad" --ads-soak "${1:?usage: ./tool ads-soak MINUTES [ARGS]}" "${@:2}"
    ;;
  ads-report)
    [[ $# -gt 0 ]] || { echo "usage: ./tool ads-report FILE..." >&2; exit 2; }
    build debug
    report=()
    for f in "$@"; do report+=(--ads-report "$f"); done
    exec "build/debug/src/app/backroad" "${report[@]}"
    ;;
  refs)
    build debug backroad
    exec python3 tests/e2e/screen_pictures.py build/debug/src/app/backroad --update "$@"
    ;;
  threads)
    ensure_packages
    [[ -f build/tsan/CMakeCache.txt ]] || cmake --preset tsan >&2
    # Test executables are named after their folder: tests/platform/core -> test_platform_core.
    mapfile -t dirs < <(grep -rlE 'TEST(_F|_P)?\(\w*Threads' tests --include='*_test.cpp' | xargs -r -n1 dirname | sort -u)
    targets=()
    for d in "${dirs[@]}"; do rel=${d#tests/}; targets+=("test_${rel//\//_}"); done
    [[ ${#targets[@]} -gt 0 ]] || { echo "tool: no threaded tests found" >&2; exit 0; }
    cmake --build --preset tsan -j "$jobs" --target "${targets[@]}" >&2
    for t in "${targets[@]}"; do "build/tsan/$t" --gtest_filter='*Threads*'; done
    ;;
  web)
    sub=${1:-build}
    [[ $# -gt 0 ]] && shift
    case "$sub" in
      build) web_build ;;
      serve) web_build; exec python3 web/serve.py --root build/web/out "$@" ;;
      test) web_build; exec python3 web/browser_test.py --root build/web/out "$@" ;;
      lighthouse)
        web_build
        # The scoring tool comes from npm, installed here only (the tests never need it).
        lh=build/web/lighthouse
        if [[ ! -f $lh/node_modules/lighthouse/cli/index.js ]]; then
          mkdir -p "$lh"
          echo "tool: installing the npm package lighthouse into $lh" >&2
          npm install --prefix "$lh" --no-audit --no-fund --loglevel=error lighthouse@13 >&2
        fi
        exec python3 web/lighthouse.py --root build/web/out --lighthouse "$lh" "$@"
        ;;
      *) echo "tool: web build, web serve [--lan|--tls] [--port N], web test or web lighthouse" >&2; exit 2 ;;
    esac
    ;;
  fuzz)
    ensure_packages
    [[ -f build/fuzz/CMakeCache.txt ]] || cmake --preset fuzz >&2
    if [[ $# -eq 0 ]]; then
      cmake --build --preset fuzz --target help | sed -n 's/^\([a-z_]*\)_fuzz:.*/\1/p' | sort
      exit 0
    fi
    name=${1%_fuzz}
    seconds=$(awk -v m="${2:-1}" 'BEGIN { s = int(m * 60 + 0.5); if (s < 1) s = 1; print s }')
    build fuzz "${name}_fuzz"
    # New inputs go to the build tree; the seeds in fuzz/corpus stay as they are.
    mkdir -p "build/fuzz/corpus/$name"
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1
          -artifact_prefix="build/fuzz/$name-")
    dict=fuzz/$name.dict
    [[ -f $dict ]] || dict=fuzz/${name%%_*}.dict  # content_levels -> content.dict
    [[ -f $dict ]] && args+=(-dict="$dict")
    dirs=("build/fuzz/corpus/$name")
    [[ -d fuzz/corpus/$name ]] && dirs+=("fuzz/corpus/$name")
    exec "build/fuzz/fuzz/${name}_fuzz" "${args[@]}" "${dirs[@]}"
    ;;
  listen)
    [[ $# -eq 3 ]] || { echo "usage: ./tool listen SCENE SECONDS OUT.wav (SCENE: race, desert, snow, drive-WORLD)" >&2; exit 2; }
    build debug backroad
    exec python3 tests/e2e/listen.py build/debug/src/app/backroad "$@"
    ;;
  soak)
    build asan backroad
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    exec python3 fuzz/soak.py --binary build/asan/src/app/backroad --minutes "${1:-2}" ${2:+--seed "$2"}
    ;;
  format)
    ensure_packages
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
    if [[ "${1:-}" == --check ]]; then
      clang-format --dry-run --Werror "${files[@]}"
    else
      clang-format -i "${files[@]}"
    fi
    ;;
  *)
    sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'
    [[ "$cmd" == help ]] || exit 2
    ;;
esac
