#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite; exits non-zero on any failure.
#  1. the suite under AddressSanitizer and UndefinedBehaviorSanitizer (g++)
#  2. the threaded tests under ThreadSanitizer (g++)
#  3. a Release build of everything (g++ -O3, as a packager builds it); built, not run
#  4. the libFuzzer targets for a few seconds each on their seed corpus (clang)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)

"$ROOT/scripts/setup.sh"

# Objects are cached by content, so a second run and other checkouts of the tree
# rebuild only what changed.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

configure() { # build-dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -Wno-dev \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

section() { echo; echo "=== $* ==="; }

section "AddressSanitizer + UndefinedBehaviorSanitizer"
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
  "-DZOR_SANITIZE=address;undefined"
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$JOBS"

section "ThreadSanitizer (threaded tests)"
configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ -DZOR_SANITIZE=thread
cmake --build build-tsan -j "$JOBS" --target ZorThreadedTests
TSAN_OPTIONS="halt_on_error=1 suppressions=$ROOT/tests/tsan.supp" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$JOBS" -L threaded

section "Release build (build only)"
configure build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
cmake --build build-release -j "$JOBS"

section "libFuzzer targets"
configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DZOR_FUZZ=ON
cmake --build build-fuzz -j "$JOBS" --target ZorFuzzTargets
ctest --test-dir build-fuzz --output-on-failure --no-tests=error -j "$JOBS" -L fuzz
