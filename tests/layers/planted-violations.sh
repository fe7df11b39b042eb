#!/usr/bin/env bash
# The layer check against a copy of the sources: it passes on the copy as it stands, and fails
# once the includes below are planted in it, naming each planted file with the rule it breaks. Usage: planted-violations.sh <source root>
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
check="$root/scripts/check-layers.sh"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT

folders=()
for dir in common widgets link menus session live config flightlog teststand hwtest wireless shell app sim cli bench tests fuzz; do
  [ -d "$root/$dir" ] && folders+=("$dir")
done
(cd "$root" && find "${folders[@]}" \( -name '*.h' -o -name '*.cpp' \) -print0 | tar --null -T - -cf -) | tar -C "$copy" -xf -

failed=0
if ! out=$(bash "$check" "$copy" 2>&1); then
  echo "FAIL: the check fails on the sources as they stand:"
  echo "$out"
  failed=1
fi

# file | line planted in it | what the check must say
cases=(
  'common/PlantedUp.h|#include "session/AppContext.h"|(common is below session)'
  'config/PlantedSide.cpp|#include "hwtest/HardwareTest.h"|(config and hwtest are on one level)'
  'shell/PlantedCli.cpp|#include "cli/Registrar.h"|(the program never includes cli/, bench/, tests/ or fuzz/)'
  'live/ui/PlantedTests.cpp|#include "tests/support/Wait.h"|(the program never includes cli/, bench/, tests/ or fuzz/)'
  'menus/ui/PlantedSupport.cpp|#include "support/ScriptedPort.h"|(the program never includes cli/, bench/, tests/ or fuzz/)'
  'app/PlantedBench.cpp|#include "bench/live_rig.h"|(the program never includes cli/, bench/, tests/ or fuzz/)'
  'link/PlantedFuzz.cpp|#include "fuzz/FuzzSupport.h"|(the program never includes cli/, bench/, tests/ or fuzz/)'
  'live/PlantedOwnUi.cpp|#include "live/ui/IstWerte.h"|(logic includes no windows)'
  'teststand/PlantedLowerUi.h|#include "menus/ui/MenuEdit.h"|(logic includes no windows)'
  'session/PlantedWidgets.cpp|#include "widgets/WindowPlacement.h"|(logic includes no windows)'
  'live/PlantedAngle.cpp|#include <common/Timings.h>|(project headers are included in double quotes)'
  'tests/live/PlantedAngle.cpp|#include <support/Wait.h>|(project headers are included in double quotes)'
  'live/PlantedDotDot.cpp|#include "../common/Timings.h"|(project headers are included by their path from the top folder)'
  'live/PlantedBeside.cpp|#include "LiveCycle.h"|(project headers are included by their path from the top folder)'
  'tests/live/PlantedBeside.cpp|#include "../support/Wait.h"|(project headers are included by their path from the top folder)'
  'sim/PlantedProgram.cpp|#include "link/CommandChannel.h"|(the virtual devices include only sim/)'
  'hwtest/PlantedSim.cpp|#include "sim/VirtualEcu.h"|(the program never includes the virtual devices)'
  'tests/live/LiveCycle.h|#pragma once|has the path of the program'"'"'s live/LiveCycle.h'
)

# All planted at once: one run of the check must fail and name each planted file with its rule.
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  mkdir -p "$copy/$(dirname "$file")"
  printf '%s\n' "$line" >"$copy/$file"
done
if out=$(bash "$check" "$copy" 2>&1); then
  echo "FAIL: the check passes with every violation planted"
  failed=1
fi
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  said=$(grep -F "violation: $file " <<<"$out" || true)
  if ! grep -qF "$expected" <<<"$said"; then
    echo "FAIL: $file with $line: the check does not say \"$expected\" for it (it says: ${said:-nothing})"
    failed=1
  else
    echo "planted $file: $line -> $said"
  fi
done
exit "$failed"
