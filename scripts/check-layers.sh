#!/usr/bin/env bash
# Fails when an include breaks the program's structure. The program's layers, lowest first:
#   common  <-  widgets  <-  link  <-  menus  <-  session  <-  working areas  <-  shell  <-  app
# - A folder includes only folders below it. The working areas (live config flightlog teststand
#   hwtest wireless) share one level and never include each other: where one window opens
#   another, the shell wires the two together.
# - sim/ stands apart: the program's folders never include it (app/ may, to start the virtual
#   devices for --simulate) and it includes only itself.
# - cli/, bench/, tests/ and fuzz/ stand on top and may use anything; the program's folders
#   never include them.
# - Logic (<area>/*.cpp, <area>/*.h) includes no windows: neither <area>/ui/ nor widgets/.
# - Project headers are included by their path from the top folder in double quotes: never in
#   angle brackets, never by a path relative to the including file.
# - A test header never has the relative path of a program header (tests/ is on the tests'
#   include path too, so it would stand in for the program's header).
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

declare -A rank=([common]=1 [widgets]=2 [link]=3 [menus]=4 [session]=5
                 [live]=6 [config]=6 [flightlog]=6 [teststand]=6 [hwtest]=6 [wireless]=6
                 [shell]=7 [app]=8)
# Folders whose top level is logic (library corvane_core).
logic=" common link menus session live config flightlog teststand hwtest wireless shell "
# Folders that stand on top of the program.
above=" cli bench tests fuzz "
# Every folder whose headers are the project's.
project=" ${!rank[*]} sim $above support "

bad=0
report() { echo "layer violation: $1"; bad=1; }

dirs=()
for dir in "${!rank[@]}" sim cli bench tests fuzz; do
  [ -d "$dir" ] && dirs+=("$dir")
done

# One line per include: file:<path> or file:"path".
while IFS= read -r hit; do
  file=${hit%%:*}
  spelled=${hit#*:}
  inc=${spelled:1:${#spelled}-2}
  dir=${file%%/*}
  target=${inc%%/*}
  [ "$target" = "$inc" ] && target=

  if [ "${spelled:0:1}" = "<" ]; then
    if [[ -n "$target" && "$project" == *" $target "* ]] || [ -f "$inc" ]; then
      report "$file includes <$inc> (project headers are included in double quotes)"
    fi
    continue
  fi
  case "$inc" in
    *.moc | moc_*) continue ;;
  esac
  if [[ "$inc" == ./* || "$inc" == ../* ]] || [ -f "${file%/*}/$inc" ]; then
    report "$file includes \"$inc\" (project headers are included by their path from the top folder)"
    continue
  fi
  [ -n "$target" ] || continue
  [ "$target" = "$dir" ] && [[ "$inc" != */ui/* ]] && continue

  base=${file#*/}
  if [[ "$logic" == *" $dir "* && "$base" != */* ]] && [[ "$inc" == */ui/* || "$target" = widgets ]]; then
    report "$file includes $inc (logic includes no windows)"
    continue
  fi
  [ "$target" = "$dir" ] && continue
  [[ "$above" == *" $dir "* ]] && continue
  if [ "$dir" = sim ]; then
    report "$file includes $inc (the virtual devices include only sim/)"
    continue
  fi
  if [[ "$above" == *" $target "* || "$target" = support ]]; then
    report "$file includes $inc (the program never includes cli/, bench/, tests/ or fuzz/)"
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
  elif [ "$to" -eq "$from" ]; then
    report "$file includes $inc ($dir and $target are on one level)"
  fi
done < <(grep -rnoP '^\s*#\s*include\s*\K("[^"]+"|<[^>]+>)' "${dirs[@]}" --include='*.h' --include='*.cpp' 2>/dev/null \
           | sed -E 's/:[0-9]+:/:/')

if [ -d tests ]; then
  while IFS= read -r header; do
    rel=${header#tests/}
    [ -f "$rel" ] && report "$header has the path of the program's $rel"
  done < <(find tests -name '*.h')
fi

if [ "$bad" -ne 0 ]; then
  echo "Includes run from a higher folder to a lower one, logic includes no windows, and project headers"
  echo "are included as \"<folder>/<file>.h\" (see docs/architecture.md)."
  exit 1
fi
echo "layers: every include runs downwards"
