#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang-14) into
# ./build-asan (or $ASAN_BUILD_DIR) and runs the whole test suite there. Fails on a failed test
# and on any sanitizer report, leaks included (scripts/lsan.supp lists the only leaks let
# through: inside Debian's own libraries). --build-only stops after the build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
source scripts/sanitizer-env.sh
configure_sanitizer_tree
cmake --build "$ASAN_BUILD_DIR" -j"$(nproc)"
[ "${1:-}" = "--build-only" ] && exit 0
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
status=0
# The sanitizers make every process several times slower, and a test that waits a fixed window
# (the probe's answer time) can miss it on a loaded machine: a failed test runs once more, and
# ctest's output names it. A report from any run still fails the whole run below.
(cd "$ASAN_BUILD_DIR" && ctest --output-on-failure -j2 --timeout 900 --repeat until-pass:2) || status=$?
no_sanitizer_reports || status=1
exit $status
