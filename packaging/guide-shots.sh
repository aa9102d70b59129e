#!/usr/bin/env bash
# Screenshots of the real program for the user guide's troubleshooting part: the main window
# with the status line that a game window of the wrong size gives, and the one for a table
# that is not green (docs/guide-status-*.png are these). Runs inside tools/wine-session.sh:
#   tools/wine-session.sh -- bash packaging/guide-shots.sh WIN64_BUILD_DIR OUT_DIR
set -uo pipefail
build=$1
out=$2
mkdir -p "$out"
wine=${WINE:-/usr/lib/wine/wine64}
game="$build/tools/simgame/stardust-simgame.exe"
drive() { "$wine" "$build/tools/driver/stardust-driver.exe" "$@" 2>/dev/null; }
log_text() { drive log | iconv -f GBK -t UTF-8 2>/dev/null; }
cleanup() {
  "$wine" "$game" --send close >/dev/null 2>&1
  kill "$app_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# shot NAME GAME_COMMANDS EXPECTED_LINE: steers the game, waits for the line, crops the main window
shot() {
  "$wine" "$game" --send "$2" || return 1
  for _ in $(seq 60); do
    log_text | tail -n 1 | grep -qF -- "$3" && break
    sleep 0.25
  done
  log_text | tail -n 1 | grep -qF -- "$3" || { echo "guide-shots: no line $3"; log_text | tail -3; return 1; }
  sleep 0.5
  local geometry
  geometry=$(xdotool search --name "星尘助手" getwindowgeometry --shell | tail -n 6)
  eval "$geometry"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"
  echo "guide-shots: $out/$1.png"
}

"$wine" "$game" "pos 0 0;layout 1;ball 400 300" &
"$wine" "$game" --send "" || { echo "guide-shots: the simulated game did not start"; exit 1; }
(cd "$build/shell" && exec "$wine" ./stardust.exe) &
app_pid=$!
drive wait-main 30 || { echo "guide-shots: the assistant did not start"; exit 1; }
drive click 1044
shot status-window-size "size 800 600" "-:请调大桌球窗口" &&
  shot status-not-green "size 1024 738;cloth 3050a0" "-:请打开QQ桌球游戏窗口，并将背景设置成绿色"
