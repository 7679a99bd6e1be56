#!/usr/bin/env bash
# Sets up, builds the program folder (build/bin), starts the drive simulator with a demo
# plant and opens ZorStudio on the demo project with its drives on line. The simulator
# ends with the program. Without a display the program runs under xvfb-run and saves a
# picture of its window instead.
#   ZOR_DEMO_DIR   folder of the demo project (default ~/ZorStudio)
#   ZOR_SCREENSHOT picture file of the run without a display (default build/zorstudio-demo.png)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BIN=$ROOT/build/bin
TTY=/tmp/zorsim-tty
DEMO_DIR=${ZOR_DEMO_DIR:-$HOME/ZorStudio}
PROJECT=$DEMO_DIR/Demo/Demo.ipj
SHOT=${ZOR_SCREENSHOT:-$ROOT/build/zorstudio-demo.png}

"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOR_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"

# The demo plant: three Modbus RTU slaves on one pseudo-terminal, two UDP drives.
SIM_LOG=$(mktemp /tmp/zorsim-log.XXXXXX)
"$BIN/zorsim" --serial "$TTY" --drive 1:VX410 --drive 2:RTA180 --drive 3:VX620 \
  --udp 127.0.0.2:VX410 --udp 127.0.0.3:VX7100 --port 6000 >"$SIM_LOG" 2>&1 &
SIM_PID=$!
trap 'kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; rm -f "$SIM_LOG"' EXIT
for _ in $(seq 100); do
  grep -q 'zorsim: ready' "$SIM_LOG" && break
  kill -0 "$SIM_PID" 2>/dev/null || { cat "$SIM_LOG" >&2; exit 1; }
  sleep 0.1
done
grep -q 'zorsim: ready' "$SIM_LOG" || { echo "run: zorsim did not start" >&2; exit 1; }

# The program reaches the serial slaves as COM9 and binds its UDP port to 127.0.0.1,
# beside the simulated drives on 127.0.0.2 and 127.0.0.3; the project is made once.
"$BIN/ZorDemoProject" --program "$BIN" --serial-port "9=$TTY" --local-ip 127.0.0.1 \
  --project "$DEMO_DIR" Demo --serial 9:1:VX410 --serial 9:2:RTA180 --serial 9:3:VX620 \
  --udp 127.0.0.2:VX410 --udp 127.0.0.3:VX7100 >/dev/null

cat <<TEXT

ZorStudio opens the demo project $PROJECT:
  serial line $TTY (COM9): VX410 slave 1, RTA180 slave 2, VX620 slave 3
  UDP drives 127.0.0.2 (VX410) and 127.0.0.3 (VX7100) on port 6000
The simulator ends when ZorStudio ends.

TEXT
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display; running ZorStudio under xvfb-run and saving its window to $SHOT"
  xvfb-run -a -s "-screen 0 1280x900x24" "$BIN/ZorStudio" "$PROJECT" --online --screenshot "$SHOT"
else
  "$BIN/ZorStudio" "$PROJECT" --online
fi
