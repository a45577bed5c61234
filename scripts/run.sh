#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the program on a simulated hall.
# Usage: scripts/run.sh [--fresh] [--live-window] [TABLES] [MACHINES]   (defaults 12 and 6)
# The demo keeps its data folder between runs (password, settings, receipts); --fresh deletes
# it first. --live-window shows the players' live screen in a window of its own when there is a
# single monitor. "Desligar Computador" only ends the program here (--no-power-off).
set -euo pipefail
cd "$(dirname "$0")/.."
FRESH=0
EXTRA=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) FRESH=1; shift ;;
    --live-window) EXTRA+=(--live-window); shift ;;
    *) break ;;
  esac
done
TABLES=${1:-12}
MACHINES=${2:-6}
bash scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target quorvila-zozi zozi-sim

DATA="${XDG_DATA_HOME:-$HOME/.local/share}/quorvila-zozi-demo"
if [ "$FRESH" = 1 ] && [ -d "$DATA" ]; then
  echo "Starting afresh: deleting $DATA"
  rm -rf -- "$DATA"
fi
mkdir -p "$DATA"
LINE=$(mktemp -d /tmp/quorvila-zozi-line.XXXXXX)
"$BUILD/tools/sim/zozi-sim" --link "$LINE/tty" --control "$LINE/control" \
    --tables "1-$TABLES" --machines "1-$MACHINES" --demo >"$LINE/sim.log" 2>&1 &
SIM=$!
trap 'kill $SIM 2>/dev/null || true; rm -rf -- "$LINE"' EXIT
for _ in $(seq 100); do grep -q '^ready' "$LINE/sim.log" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready' "$LINE/sim.log" || { cat "$LINE/sim.log"; echo "the simulator did not start" >&2; exit 1; }

echo "Data folder: $DATA (kept between runs; scripts/run.sh --fresh starts afresh)"
echo "Simulator control socket: $LINE/control (JSON lines, see tools/sim/README.md)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running headless (QT_QPA_PLATFORM=offscreen)."
  export QT_QPA_PLATFORM=offscreen
fi
"$BUILD/src/quorvila-zozi" --data "$DATA" --serial-device "1=$LINE/tty" \
    --demo-tables "$TABLES" --demo-machines "$MACHINES" --no-power-off "${EXTRA[@]}"
