#!/usr/bin/env bash
# Runs the parameter editor tests and the configuration restore tests again in a German locale,
# where "." is the group separator and "," the decimal separator, so that a number typed,
# shown or read back in the operator's locale is tried where it most often goes wrong.
# Generates the locale when it is missing (needs root, as CI has).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
LOCALE=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  localedef -i de_DE -f UTF-8 "$LOCALE"
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
cd "$BUILD_DIR"
# The editor's suites (Editor, EditorLocale, the editor window), the load end to end
# (ConfigOnEcu) and every suite whose name holds "Restore".
LC_ALL=$LOCALE LANG=$LOCALE ctest --output-on-failure -j2 --timeout 900 --no-tests=error \
  -R '^config\.([A-Za-z]+/)?(Editor[A-Za-z]*\.|ConfigOnEcu\.|[A-Za-z]*Restore[A-Za-z]*\.|Windows\.Editor)'
