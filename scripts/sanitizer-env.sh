# Sourced by scripts/sanitize.sh and scripts/fuzz.sh: where the sanitizer tree lives, how it is
# configured, and the sanitizer options every process of a run inherits (the tests' corvane-cli
# and corvane-sim children too).
#
# Every report goes to a file under $SANITIZER_LOG_DIR as well as failing its process with exit
# code 86 (which no program of ours uses), so that a report from a child whose exit code a test
# does not look at still fails the run: the caller checks the folder afterwards.
ASAN_BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
SANITIZER_LOG_DIR=${SANITIZER_LOG_DIR:-$(mktemp -d /tmp/corvane-sanitizer.XXXXXX)}
mkdir -p "$SANITIZER_LOG_DIR"
export ASAN_OPTIONS="halt_on_error=1:exitcode=86:detect_leaks=1:strict_init_order=1:check_initialization_order=1:log_path=$SANITIZER_LOG_DIR/asan"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=86:print_stacktrace=1:log_path=$SANITIZER_LOG_DIR/ubsan"
# ccache (used when installed) hashes paths relative to the checkout, so another clone reuses
# the objects.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

# Configures the tree once: clang-14, both sanitizers plus the fuzzer's coverage hooks, a lean
# optimisation level, no benchmarks.
configure_sanitizer_tree() {
  [ -f "$ASAN_BUILD_DIR/CMakeCache.txt" ] && return 0
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$ASAN_BUILD_DIR" -G Ninja "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DCORVANE_SANITIZE=ON -DCORVANE_BENCH=OFF >/dev/null
}

# Prints every report written under $SANITIZER_LOG_DIR; false when there is one.
no_sanitizer_reports() {
  local reports
  reports=$(find "$SANITIZER_LOG_DIR" -type f -size +0 | sort)
  [ -z "$reports" ] && return 0
  echo "Sanitizer reports:" >&2
  for report in $reports; do
    echo "==== $report" >&2
    cat "$report" >&2
  done
  return 1
}
