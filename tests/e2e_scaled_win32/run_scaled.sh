#!/usr/bin/env bash
# The end-to-end tests on scaled displays, in one X server large enough for the game at 200 %
# (2048 x 1476) beside the docked main window, and a Wine prefix of its own (Wine keeps the
# display of a prefix's first program until its wineserver ends).
#   run_scaled.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
prefix="$build/wineprefix-scaled"
"$src/tools/wine-session.sh" --screen 2560x1600x24 --prefix "$prefix" -- \
  "$src/tools/wine-exec.sh" "$build/tests/e2e_scaled_win32_tests.exe" --gtest_brief=1
rc=$?
rm -rf "$prefix"
exit $rc
