#!/usr/bin/env bash
# Sets up, builds the program folder (build/bin) and starts what can be run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOR_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

cat <<'TEXT'

ZorStudio program folder: build/bin
So far it holds the communication core (KSCommunicate: Modbus RTU and UDP frames,
CRC, answer checks) and the platform layer (ZorPlatform). There is no window and no
drive simulator to start yet; what exists is exercised by the test suite:
  scripts/test.sh
TEXT
