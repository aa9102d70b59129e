#!/usr/bin/env bash
# The assistant at work against the simulated game: runs inside an X session with Wine
# (tools/wine-session.sh provides one; on a desktop, the user's own display).
#   tools/demo-live.sh BUILD_DIR OUT_DIR [SCALE]
# Starts the simulated game and the assistant, clicks 启动, puts the pointer next to a ball,
# waits for the lock and writes OUT_DIR/screenshot.png (guide drawn) and
# OUT_DIR/screenshot-alt-d.png (after ALT+D, the pointer on the aim point); then the main window
# with the status lines of a game window of the wrong size and of a table that is not green;
# last the shot planner switched on, on a table where a ball stands before every pocket
# (OUT_DIR/planner.png), then on a shot whose cue ball runs on into a pocket
# (OUT_DIR/planner-paths.png), then on a half-ball cut whose paths after contact fan out from
# the aim point (OUT_DIR/planner-fan.png), then the whole table's best shots after ALT+S
# (OUT_DIR/planner-best.png); last the settings window and the guide in each colour
# scheme and in the wider lines (OUT_DIR/settings-*.png).
# The user guide's pictures go to OUT_DIR/guide/, named as in docs/ (tools/demo.sh
# --update-docs copies every file there): each moment of play as the table cut from the screen
# (NAME.png) and the main window beside it (NAME-main.png), both at their natural size so that
# the window's text stays readable; the main window just started and the About box; the two
# status lines; doubled details of the planner's rings and of its fan of paths after contact. A
# new picture is one more file there.
# With a SCALE other than 1 (1.5 for 150 %) the simulated game is shown as a scaled display shows
# it, and the two screenshots are OUT_DIR/screenshot-PERCENT.png and
# OUT_DIR/screenshot-PERCENT-alt-d.png; of the guide's pictures only that moment is taken.
# In a session of two monitors (tools/wine-session.sh --monitors left) the game stands on the
# monitor left of the primary one; only the moment after ALT+D is taken, the whole desktop as
# OUT_DIR/two-monitors.png and, at half size, the guide's picture two-monitors.png.
set -uo pipefail
build=$1
out=$2
scale=${3:-1}
percent=$(awk "BEGIN{printf \"%d\", $scale * 100 + 0.5}")
shot=screenshot
[ "$percent" = 100 ] || shot=screenshot-$percent
at() {  # at X Y: the screen pixel over game pixel (X, Y) of the window at the origin
  awk "BEGIN{printf \"%d %d\", int($1 * $scale + $scale / 2), int($2 * $scale + $scale / 2)}"
}
guide="$out/guide"
mkdir -p "$out" "$guide"
wine="$(cd "$(dirname "$0")" && pwd)/wine-exec.sh"
game="$build/tools/simgame/stardust-simgame.exe"
driver="$build/tools/driver/stardust-driver.exe"
app_dir="$build/app"

drive() { "$wine" "$driver" "$@" 2>/dev/null; }
log_text() { drive log | iconv -f GBK -t UTF-8 2>/dev/null; }
wait_label() {  # wait_label TEXT: up to 15 s until the aim label holds TEXT
  for _ in $(seq 60); do
    drive text 1137 | iconv -f GBK -t UTF-8 | grep -q "$1" && return 0
    sleep 0.25
  done
  return 0  # the pictures are taken anyway; the label is printed below them
}
share_of() {  # share_of COLOUR FILE: share of the pixels of one colour in a screenshot
  convert "$2" -alpha off -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean]" info:
}
best_shot() {  # best_shot COLOUR FILE: of a dozen screenshots, keeps the one with most of that colour
  local best=0 share
  for _ in $(seq 12); do
    import -window root "$out/try.png"
    share=$(share_of "$1" "$out/try.png")
    if awk "BEGIN{exit !($share > $best)}"; then best=$share; cp "$out/try.png" "$2"; fi
    sleep 0.2
  done
  rm -f "$out/try.png"
}
window_box() {  # window_box NAME: WxH+X+Y of the last X window whose name matches NAME
  local WIDTH HEIGHT X Y
  eval "$(xdotool search --name "$1" getwindowgeometry --shell | tail -n 6)"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}
# scene NAME FILE: the guide's pictures of one moment, cut from screenshot FILE: the game's
# table as the screen shows it (the window lies at the origin) and the main window.
scene() {
  local size
  size=$(awk "BEGIN{printf \"%dx%d\", int(1024 * $scale + 0.5), int(580 * $scale + 0.5)}")
  convert "$2" -crop "$size+0+0" +repage "$guide/$1.png" &&
    convert "$2" -crop "$(window_box "星尘助手")" +repage "$guide/$1-main.png"
}
had_ini=0
[ -f "$app_dir/qv.ini" ] && had_ini=1
cleanup() {
  "$wine" "$game" --send close >/dev/null 2>&1
  kill "$app_pid" 2>/dev/null
  wait 2>/dev/null
  [ $had_ini = 1 ] || rm -f "$app_dir/qv.ini"  # written when the planner was ticked
}
trap cleanup EXIT

# On two monitors the game stands on the second one, at x = -1620 on the screen (X coordinates
# are the screen's plus the session's offset).
xoffset=${STARDUST_X_OFFSET:-0}
gameX=0
if [ "${STARDUST_MONITORS:-}" = left ]; then
  gameX=-1620
  shot=two-monitors-guide
fi
"$wine" "$game" "pos $gameX 0;scale $scale;layout 1;ball 400 300;ball 640 250 13.5 c81e1e;ball 300 420 13.5 141414;ball 760 400 13.5 f0c814" &
"$wine" "$game" --send "" || { echo "demo: the simulated game did not start"; exit 1; }
(cd "$app_dir" && exec "$wine" ./stardust.exe) &
app_pid=$!
drive wait-main 30 || { echo "demo: the assistant did not start"; exit 1; }
if [ "$percent" = 100 ] && [ $gameX = 0 ]; then
  # The main window as it starts, with the instructions, and its About box.
  for _ in $(seq 40); do
    log_text | grep -q -- "^-:" && break
    sleep 0.25
  done
  sleep 0.5
  import -window root -crop "$(window_box "星尘助手")" +repage "$guide/main-window.png"
  drive menu 32794
  for _ in $(seq 40); do
    xdotool search --name "^关于\$" >/dev/null && break
    sleep 0.25
  done
  sleep 0.5
  import -window root -crop "$(window_box "^关于\$")" +repage "$guide/about-box.png" ||
    { echo "demo: no About box"; exit 1; }
  drive close-message-box
  sleep 0.5
fi
drive click 1044
read -r px py <<<"$(at 428 312)"
xdotool mousemove $((px + gameX + xoffset)) "$py"
for _ in $(seq 60); do
  log_text | grep -q "锁定" && break
  sleep 0.25
done
log_text | grep -q "锁定" || { echo "demo: no lock in the message log"; log_text | tail -5; exit 1; }

# A screen copy under Wine also sees the overlay's own drawing, so the lock comes and goes
# from pass to pass; keep the screenshot that shows the most of the guide, and after ALT+D the
# one that shows the most of the line in the colour of a pointer on the aim point. ALT+D in a
# pass that has lost the lock says that no ball is locked, and is pressed again.
best_shot "#0000FF" "$out/$shot.png"
for _ in $(seq 5); do
  xdotool key alt+d
  sleep 0.5
  log_text | tail -n 2 | grep -q "没有锁定目标球" || break
done
if [ $gameX != 0 ]; then
  best_shot "#FA00FA" "$out/two-monitors.png"
  # The game window's height of both monitors, a grey line on their border, at half size.
  convert "$out/two-monitors.png" -crop 3840x760+0+0 +repage -fill "#808080" \
    -draw "rectangle $((xoffset - 2)),0 $((xoffset + 1)),759" -resize 50% "$guide/two-monitors.png" ||
    { echo "demo: the two-monitor picture was not made"; exit 1; }
  echo "demo: pointer after ALT+D at $(xdotool getmouselocation) (X coordinates; the screen's are $xoffset less)"
  echo "demo: aim label: $(drive text 1137 | iconv -f GBK -t UTF-8)"
  echo "demo: screenshots in $out"
  exit 0
fi
best_shot "#FA00FA" "$out/$shot-alt-d.png"
scene "$shot" "$out/$shot-alt-d.png" || { echo "demo: the pictures of $shot were not cut"; exit 1; }
echo "demo: pointer after ALT+D at $(xdotool getmouselocation)"
echo "demo: aim label: $(drive text 1137 | iconv -f GBK -t UTF-8)"
echo "demo: message log (last lines):"
log_text | tail -n 4

[ "$percent" = 100 ] || { echo "demo: screenshots in $out"; exit 0; }

# guide_shot NAME GAME_COMMANDS LINE: steers the game, waits for the status line, crops the main window
guide_shot() {
  "$wine" "$game" --send "$2" || return 1
  for _ in $(seq 60); do
    log_text | tail -n 1 | grep -qF -- "$3" && break
    sleep 0.25
  done
  log_text | tail -n 1 | grep -qF -- "$3" || { echo "demo: no status line $3"; return 1; }
  sleep 0.5
  import -window root -crop "$(window_box "星尘助手")" +repage "$guide/guide-$1.png"
}
guide_shot status-window-size "size 800 600" "-:请调大桌球窗口" &&
  guide_shot status-not-green "size 1024 738;cloth 3050a0" "-:请打开QQ桌球游戏窗口，并将背景设置成绿色" || exit 1

# The shot planner: the red target at (300, 400), a black ball 45 % of the way to each pocket,
# the white cue ball at (700, 300); grey rings, the cue line and the banks in orange.
"$wine" "$game" --send "size 1024 738;cloth 0;layout 1;clear;ball 300 400 13.5 e62828;ball 700 300;\
ball 183.5 248.8 13.5 0a0a0a;ball 607.4 248.8 13.5 0a0a0a;ball 183.5 465.7 13.5 0a0a0a;\
ball 607.4 465.7 13.5 0a0a0a;ball 395.9 245.2 13.5 0a0a0a;ball 395.9 469.8 13.5 0a0a0a" || exit 1
drive tick 1162 1
xdotool mousemove 305 405
rm -f "$out/planner.png"
best_shot "#FF8000" "$out/planner.png"
[ -f "$out/planner.png" ] || { echo "demo: no bank drawn by the planner"; exit 1; }
scene planner "$out/planner.png" || { echo "demo: the pictures of the planner were not cut"; exit 1; }
# The rings around the target, doubled pixel for pixel: thin grey on green is hard to see at
# the page's scale.
convert "$out/planner.png" -crop 240x170+180+315 +repage -filter point -resize 200% "$guide/planner-detail.png"
echo "demo: planner label: $(drive text 1137 | iconv -f GBK -t UTF-8)"

# The cue ball after contact: the red target sent into pocket 2 from an aim point at right
# angles to pocket 1, the cue ball coming in 45 degrees off: it runs on into pocket 1, whose
# circle turns red, and the label warns.
"$wine" "$game" --send "clear;ball 926.9 273.4 13.5 e62828;ball 949.9 351.5" || exit 1
xdotool mousemove 920 300
rm -f "$out/planner-paths.png"
best_shot "#FF0000" "$out/planner-paths.png"
[ -f "$out/planner-paths.png" ] || { echo "demo: no scratch drawn by the planner"; exit 1; }
scene planner-paths "$out/planner-paths.png" || { echo "demo: the pictures of the planner's paths were not cut"; exit 1; }
echo "demo: planner label: $(drive text 1137 | iconv -f GBK -t UTF-8)"

# The fan: the red target cut 30 degrees into the bottom right pocket, whose aim point
# (475.9, 287.7) lies up and to the left of it; the pointer on the ball towards that aim point,
# so that the lock finds the ball at once and the guide picks that pocket. Natural roll, stun and
# draw open upwards from the aim point; its surroundings, doubled pixel for pixel.
"$wine" "$game" --send "clear;ball 500 300 13.5 e62828;ball 326.1 295.6" || exit 1
xdotool mousemove 488 294
# The last shot's stun line is cyan too: wait until the label names the new aim point.
wait_label "X476 Y288"
rm -f "$out/planner-fan.png"
best_shot "#00FFFF" "$out/planner-fan.png"
[ -f "$out/planner-fan.png" ] || { echo "demo: no fan drawn by the planner"; exit 1; }
convert "$out/planner-fan.png" -crop 240x170+356+140 +repage -filter point -resize 200% "$guide/planner-fan-detail.png" ||
  { echo "demo: the picture of the planner's fan was not cut"; exit 1; }
echo "demo: planner label: $(drive text 1137 | iconv -f GBK -t UTF-8)"

# The whole table's best shots: four balls and the cue ball, the pointer on the rail; ALT+S puts
# it on the best shot's aim point, the lock follows, and the label gives that shot's chance.
"$wine" "$game" --send "clear;ball 760 330;ball 820 180 13.5 e62828;ball 420 330 13.5 f0c800;\
ball 300 420 13.5 1e3cc8;ball 700 250 13.5 0a0a0a" || exit 1
xdotool mousemove 1000 700
sleep 1.5
# Under Wine the screen copy holds the overlay, whose drawing now and then shifts a pass's plan:
# a press that lands on the shot of such a pass is pressed again, as a player would.
for _ in 1 2 3 4; do
  xdotool key alt+s
  wait_label "进球"
  drive text 1137 | iconv -f GBK -t UTF-8 | grep -q "进球" && break
done
rm -f "$out/planner-best.png"
best_shot "#00FF00" "$out/planner-best.png"
[ -f "$out/planner-best.png" ] || { echo "demo: no best shot drawn by the planner"; exit 1; }
scene planner-best "$out/planner-best.png" || { echo "demo: the pictures of the best shots were not cut"; exit 1; }
echo "demo: best shot label: $(drive text 1137 | iconv -f GBK -t UTF-8)"
drive tick 1162 0

# The settings window, then the first scene's top-left part (the pocket, the rings, the line) in
# each scheme and in the wider lines, chosen in that window; at the end the standard ones again.
"$wine" "$game" --send "clear;ball 400 300;ball 640 250 13.5 c81e1e;ball 300 420 13.5 141414;ball 760 400 13.5 f0c814" ||
  exit 1
xdotool mousemove 428 312
open_settings() {
  drive menu 32795
  for _ in $(seq 40); do
    xdotool search --name "^设置\$" >/dev/null && return 0
    sleep 0.25
  done
  echo "demo: no settings window"
  return 1
}
open_settings || exit 1
sleep 0.5
import -window root -crop "$(window_box "^设置\$")" +repage "$guide/settings-window.png"
# settings_shot NAME SCHEME WIDTH COLOUR: the entries chosen, the picture with most of the colour
settings_shot() {
  drive settings "$2" "$3" 0 || return 1
  sleep 0.5
  rm -f "$out/settings-$1.png"
  best_shot "$4" "$out/settings-$1.png"
  [ -f "$out/settings-$1.png" ] || { echo "demo: no guide in $4 for $1"; return 1; }
  convert "$out/settings-$1.png" -crop 480x340+0+30 +repage "$guide/settings-$1.png"
}
settings_shot scheme-standard 0 0 "#0000FF" &&
  open_settings && settings_shot scheme-contrast 1 0 "#FFFF00" &&
  open_settings && settings_shot scheme-colourblind 2 0 "#80E0FF" &&
  open_settings && settings_shot width-2 0 1 "#0000FF" &&
  open_settings && settings_shot width-3 0 2 "#0000FF" &&
  open_settings && drive settings 0 0 0 || exit 1
echo "demo: screenshots in $out"
