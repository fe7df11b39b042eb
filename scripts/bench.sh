#!/usr/bin/env bash
# Builds and runs every benchmark once; each prints its figures as ratios against its target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
for bench in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$bench" ] || continue
  case "$bench" in *_screens) continue ;; esac # picture maker, not a measurement
  echo "== $(basename "$bench")"
  "$bench"
done
