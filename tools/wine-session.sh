#!/usr/bin/env bash
# Runs a command inside a private X server and Wine session, then tears both down.
#   tools/wine-session.sh [--screen 1280x1024x24] [--prefix DIR] [--monitors left|right] -- command args...
# The command sees DISPLAY, WINEPREFIX, WINEDEBUG, LANG and WINEDLLOVERRIDES set for Wine.
# --monitors gives the session two monitors of 1920 x 1080 on one 3840 x 1080 X screen, the second
# one left of the primary (Windows coordinates -1920..-1; X coordinates are then Windows + 1920)
# or right of it; it needs a prefix of its own (--prefix), since Wine is told there to take its
# monitor list from Xinerama. The command also sees STARDUST_MONITORS=left|right and
# STARDUST_X_OFFSET (the X coordinate of the Windows origin).
# A prefix other than the default one is created as a copy of the default prefix, so a test
# that needs another screen size or depth gets its own wineserver (Wine keeps the display
# settings of the first program of a prefix).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
screen=1280x1024x24
prefix="$here/build/wineprefix"
monitors=
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --prefix) prefix=$2; shift 2 ;;
    --monitors)
      monitors=$2; shift 2
      case $monitors in left|right) ;; *) echo "wine-session: --monitors left or right" >&2; exit 2 ;; esac
      screen=3840x1080x24 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxHxD] [--prefix DIR] [--monitors left|right] -- command..." >&2; exit 2; }
prefix=$(realpath -m "$prefix")  # Wine takes only an absolute prefix
if [ -n "$monitors" ] && [ "$prefix" = "$here/build/wineprefix" ]; then
  echo "wine-session: --monitors needs a --prefix of its own" >&2; exit 2
fi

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

if [ -n "$monitors" ]; then
  # Two RandR monitors on the one screen, and Wine reading them through Xinerama (read when its
  # desktop process starts: the wineserver is ended after the setting).
  if [ "$monitors" = left ]; then
    xrandr --setmonitor SECOND 1920/508x1080/286+0+0 screen >/dev/null
    xrandr --setmonitor '*PRIMARY' 1920/508x1080/286+1920+0 none >/dev/null
    export STARDUST_X_OFFSET=1920
  else
    xrandr --setmonitor '*PRIMARY' 1920/508x1080/286+0+0 screen >/dev/null
    xrandr --setmonitor SECOND 1920/508x1080/286+1920+0 none >/dev/null
    export STARDUST_X_OFFSET=0
  fi
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1 ||
    { echo "wine-session: cannot tell Wine to read the monitors through Xinerama" >&2; exit 1; }
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  export STARDUST_MONITORS=$monitors
fi

set +e
"$@"
rc=$?
set -e
exit $rc
