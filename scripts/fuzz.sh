#!/usr/bin/env bash
# Runs the fuzz targets of fuzz/: scripts/fuzz.sh [TARGET] [SECONDS]
#   TARGET   reply, listing, flightlog, instrument, settings, weather, modem; all when omitted
#            or "all"
#   SECONDS  how long each target runs (default 120)
# Builds the sanitizer tree's fuzz targets when needed. Each run starts from the seeds in
# fuzz/corpus/<target>/; what it adds to the corpus, and any crash input, goes to a scratch
# folder ($FUZZ_WORK_DIR, default a new folder under /tmp), never into the repository.
# Fails when a target finds a crash, a leak or a broken check.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET=${1:-all}
SECONDS_EACH=${2:-120}
source scripts/sanitizer-env.sh
# libFuzzer reports to stderr itself; the sanitizer logs would only hide them.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
WORK=${FUZZ_WORK_DIR:-$(mktemp -d /tmp/corvane-fuzz.XXXXXX)}

targets=()
for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
if [ "$TARGET" != "all" ]; then
  if [[ ! " ${targets[*]} " =~ " $TARGET " ]]; then
    echo "unknown fuzz target '$TARGET'; known: ${targets[*]}" >&2
    exit 2
  fi
  targets=("$TARGET")
fi

scripts/deps.sh
configure_sanitizer_tree
cmake --build "$ASAN_BUILD_DIR" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

failed=()
for target in "${targets[@]}"; do
  mkdir -p "$WORK/$target/corpus"
  echo "== fuzz_$target for ${SECONDS_EACH}s (corpus and findings in $WORK/$target)"
  if ! "$ASAN_BUILD_DIR/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$WORK/$target/" "$WORK/$target/corpus" "fuzz/corpus/$target" \
      >"$WORK/$target/log" 2>&1; then
    failed+=("$target")
    tail -n 60 "$WORK/$target/log" >&2
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|#[0-9]+ *DONE" "$WORK/$target/log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $WORK)" >&2
  exit 1
fi
