#!/usr/bin/env bash
# Prepares (once) the Wine prefix that tests and the demo use: build/wineprefix. Made after the
# 32-bit Wine is installed, it runs both 32-bit and 64-bit programs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
export LANG=zh_CN.UTF-8
if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/.prepared" ]; then
  # A prefix made before the 32-bit Wine was installed has no 32-bit system folder and runs
  # only 64-bit programs: make it again.
  if [ ! -x /usr/lib/wine/wine ] || [ -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
    exit 0
  fi
  echo "setup: the Wine prefix predates the 32-bit Wine; making it again"
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
echo "setup: preparing Wine prefix $WINEPREFIX"
# wineboot needs no display for prefix creation; keep X away so nothing pops up.
DISPLAY= timeout 300 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
timeout 60 wineserver -w || true
touch "$WINEPREFIX/.prepared"
