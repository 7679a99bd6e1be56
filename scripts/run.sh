#!/usr/bin/env bash
# Sets up, builds the program folder (build/bin) and starts the drive simulator with a
# demo plant until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOR_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

cat <<'TEXT'

ZorStudio program folder: build/bin
The program's window does not exist yet; what runs now is the drive simulator zorsim
with a demo plant (see README.md, "The drive simulator"):
  serial line /tmp/zorsim-tty: slave 1 VX410, slave 2 RTA180, slave 3 VX620
  UDP drives 127.0.0.2 (VX410) and 127.0.0.3 (VX7100) on port 6000
Try it with mbpoll, for example:
  mbpoll -m rtu -P none -0 -1 -a 1 -r 0x2103 /tmp/zorsim-tty     (model code 266)
  mbpoll -m rtu -P none -0 -1 -a 1 -r 0x1000 /tmp/zorsim-tty 1   (run)
Commands on this terminal: fault DRIVE CODE, reset DRIVE, silent DRIVE on|off,
status, quit. Ctrl+C ends the simulator.

TEXT
exec build/bin/zorsim --serial /tmp/zorsim-tty --drive 1:VX410 --drive 2:RTA180 \
  --drive 3:VX620 --udp 127.0.0.2:VX410 --udp 127.0.0.3:VX7100 --port 6000
