#!/usr/bin/env bash
# Takes the user manual's pictures from the real program under Xvfb, in English and in
# Chinese: the main window on the demo plant with every drive on line, the new-drive and
# the settings dialogs. They go to data/Help/<language>/img/; rebuild to stage them.
#   ZOR_BUILD  build folder with the tests (default build-asan; configured as the README says)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/${ZOR_BUILD:-build-asan}
BIN=$BUILD/bin
HELP=$ROOT/data/Help
WORK=$(mktemp -d /tmp/zor-help-pictures.XXXXXX)
TTY=$WORK/zorsim-tty
XVFB=(xvfb-run -a -s "-screen 0 1280x900x24")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

"$ROOT/scripts/setup.sh"
cmake --build "$BUILD" -j "$(nproc)" --target ZorStudio zorsim ZorDemoProject \
  ZorProgramData ZorDatabase DialogScreenshots MachineDialogScreenshots >/dev/null

# The settings file of the program folder is changed for the language and the links;
# it is put back at the end.
cp "$BIN/setting.ini" "$WORK/setting.ini.kept"
SIM_PID=
cleanup() {
  [[ -n $SIM_PID ]] && { kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null || true; }
  cp "$WORK/setting.ini.kept" "$BIN/setting.ini"
  rm -rf "$WORK"
}
trap cleanup EXIT

# The demo plant of the run command, on a pseudo-terminal of its own.
"$BIN/zorsim" --serial "$TTY" --drive 1:VX410 --drive 2:RTA180 --drive 3:VX620 \
  --udp 127.0.0.2:VX410 --udp 127.0.0.3:VX7100 --port 6000 >"$WORK/zorsim.log" 2>&1 &
SIM_PID=$!
for _ in $(seq 100); do
  grep -q 'zorsim: ready' "$WORK/zorsim.log" && break
  sleep 0.1
done
grep -q 'zorsim: ready' "$WORK/zorsim.log" || { cat "$WORK/zorsim.log" >&2; exit 1; }
"$BIN/ZorDemoProject" --program "$BIN" --serial-port "9=$TTY" --local-ip 127.0.0.1 \
  --project "$WORK" Demo --serial 9:1:VX410 --serial 9:2:RTA180 --serial 9:3:VX620 \
  --udp 127.0.0.2:VX410 --udp 127.0.0.3:VX7100 >/dev/null

"${XVFB[@]}" "$BUILD/bench/DialogScreenshots" "$ROOT/data" "$WORK/dialogs" >/dev/null
"${XVFB[@]}" "$BUILD/bench/MachineDialogScreenshots" "$ROOT/data" "$WORK/dialogs" >/dev/null

for language in EN CN; do
  folder=$HELP/${language,,}/img
  mkdir -p "$folder"
  sed -i "s/^Language=.*/Language=$language/" "$BIN/setting.ini"
  "${XVFB[@]}" "$BIN/ZorStudio" "$WORK/Demo/Demo.ipj" --online --screenshot "$folder/main-window.png"
  cp "$WORK/dialogs/NewMachineDlg_COM_$language.png" "$folder/new-drive.png"
  cp "$WORK/dialogs/DlgSet_$language.png" "$folder/settings.png"
  echo "help-pictures: $folder"
done
