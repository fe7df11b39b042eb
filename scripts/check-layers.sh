#!/usr/bin/env bash
# Fails when a folder includes a folder above it. The program's layers, lowest first:
#   common  <-  widgets  <-  link  <-  menus  <-  session  <-  working areas  <-  shell  <-  app
# Working areas (live config flightlog teststand hwtest wireless) share one level and use each
# other only where one window opens another (listed in ALLOWED). sim/ stands apart: the
# program's folders never include it and it includes only itself. cli/, bench/ and tests/ stand
# on top and may use anything; app/ may also start the virtual devices (--simulate).
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

declare -A rank=([common]=1 [widgets]=2 [link]=3 [menus]=4 [session]=5
                 [live]=6 [config]=6 [flightlog]=6 [teststand]=6 [hwtest]=6 [wireless]=6
                 [shell]=7 [app]=8)
# Same-level includes that are allowed: "from:to".
ALLOWED=" config:hwtest "

bad=0
report() { echo "layer violation: $1"; bad=1; }

for dir in "${!rank[@]}" sim; do
  [ -d "$dir" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    inc=${hit#*:}
    target=${inc%%/*}
    [ "$target" = "$dir" ] && continue
    if [ "$dir" = sim ]; then
      report "$file includes $inc (the virtual devices include only sim/)"
      continue
    fi
    if [ "$target" = sim ] && [ "$dir" != app ]; then
      report "$file includes $inc (the program never includes the virtual devices)"
      continue
    fi
    [ -n "${rank[$target]:-}" ] || continue
    from=${rank[$dir]}
    to=${rank[$target]}
    if [ "$to" -gt "$from" ]; then
      report "$file includes $inc ($dir is below $target)"
    elif [ "$to" -eq "$from" ] && [[ "$ALLOWED" != *" $dir:$target "* ]]; then
      report "$file includes $inc ($dir and $target are on one level)"
    fi
  done < <(grep -rnoP '^\s*#\s*include\s*"\K[a-z]+/[^"]+' "$dir" --include='*.h' --include='*.cpp' 2>/dev/null \
             | sed -E 's/:[0-9]+:/:/')
done
if [ "$bad" -ne 0 ]; then
  echo "Includes must run from a higher folder to a lower one (see docs/architecture.md)."
  exit 1
fi
echo "layers: every include runs downwards"
