#!/usr/bin/env bash
# Prepares (once) the Wine prefix that tests and the demo use: build/wineprefix.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
export LANG=zh_CN.UTF-8
if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/.prepared" ]; then
  exit 0
fi
mkdir -p "$WINEPREFIX"
echo "setup: preparing Wine prefix $WINEPREFIX"
# wineboot needs no display for prefix creation; keep X away so nothing pops up.
DISPLAY= timeout 300 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
timeout 60 wineserver -w || true
touch "$WINEPREFIX/.prepared"
