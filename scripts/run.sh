#!/usr/bin/env bash
# Installs what is missing, builds and starts Corvane. Without arguments it runs against the
# virtual ECU (--simulate); pass --port /dev/ttyUSB0 (or --com N) for a real ECU.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--simulate)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec "$BUILD_DIR/corvane" "${args[@]}"
fi
echo "No display found: running the command-line tool against the virtual ECU instead." >&2
echo "Start the window on a desktop with: $BUILD_DIR/corvane --simulate (or xvfb-run -a $BUILD_DIR/corvane --simulate)" >&2
exec "$BUILD_DIR/corvane-cli" "${args[@]}" identify
