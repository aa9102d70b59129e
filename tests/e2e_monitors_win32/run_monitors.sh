#!/usr/bin/env bash
# The end-to-end tests on two monitors: once with the second monitor left of the primary one,
# once right of it, each in an X session and Wine prefix of its own (Wine reads the monitors
# when its prefix's first program starts).
#   run_monitors.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
rc=0
for side in left right; do
  echo "== second monitor $side of the primary"
  prefix="$build/wineprefix-monitors-$side"
  "$src/tools/wine-session.sh" --monitors "$side" --prefix "$prefix" -- \
    "$src/tools/wine-exec.sh" "$build/tests/e2e_monitors_win32_tests.exe" --gtest_brief=1 || rc=1
  rm -rf "$prefix"
done
exit $rc
