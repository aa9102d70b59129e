#!/usr/bin/env bash
# Runs a command inside a private X server and Wine session, then tears both down.
#   tools/wine-session.sh [--screen 1280x1024x24] [--prefix DIR] [--keep-display] -- command args...
# The command sees DISPLAY, WINEPREFIX, WINEDEBUG, LANG and WINEDLLOVERRIDES set for Wine.
# A prefix other than the default one is created as a copy of the default prefix, so a test
# that needs another screen size or depth gets its own wineserver (Wine keeps the display
# settings of the first program of a prefix).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
screen=1280x1024x24
prefix="$here/build/wineprefix"
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --prefix) prefix=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxHxD] [--prefix DIR] -- command..." >&2; exit 2; }

WINEPREFIX="$here/build/wineprefix" "$here/tools/wine-prefix.sh"
if [ ! -f "$prefix/.prepared" ]; then
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  cp -a "$here/build/wineprefix" "$prefix"
fi

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export STARDUST_WINE_SESSION=1

displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$displayfile" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" >/dev/null 2>&1 || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$displayfile"
}
trap cleanup EXIT INT TERM
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
[ -s "$displayfile" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"

set +e
"$@"
rc=$?
set -e
exit $rc
