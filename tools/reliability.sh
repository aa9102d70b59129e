#!/usr/bin/env bash
# Reliability figures of the assistant as shipped (run by hand, not in CI). Each run is bounded
# in time and uses only a private X server and Wine session, and loopback.
#   tools/reliability.sh soak [MINUTES]     the assistant against the simulated game (default 30
#                                           minutes, and on until the message log has been
#                                           trimmed and sampled ten times since, at most an
#                                           hour more), the pointer moving among three balls;
#                                           process counters every 30 s with start, end and
#                                           slope; CPU shares of the assistant, X and wineserver
#   tools/reliability.sh soak-still [MIN]   the same with the pointer held on one ball: no new
#                                           lines, so what grows is the passes' own doing
#   tools/reliability.sh cpu [MINUTES]      CPU shares of the assistant, X and wineserver with
#                                           the pointer held still on a locked ball (default 5),
#                                           the passes and the overlay's paints meanwhile;
#                                           --rounds N repeats it
#   tools/reliability.sh cpu-moving [MIN]   the same with the pointer driven round a circle over
#                                           the table at a steady speed (60 moves a second),
#                                           and the quick locks a second
#   tools/reliability.sh latency [MOVES]    pointer moved (as a mouse) onto another ball until
#                                           the overlay shows its guide: median, 95th percentile
#                                           (default 40 moves); and ALT+D pressed 0, 30, 60, 100,
#                                           200 ms after a move: on which ball's aim point the
#                                           pointer lands (8 tries a delay)
#   tools/reliability.sh profile [SECONDS] [moving]
#                                           the same situation sampled with perf (default 60 s),
#                                           with `moving` the pointer driven as in cpu-moving:
#                                           CPU of the assistant's threads (painting, capture,
#                                           recognition), the X server and wineserver
#   tools/reliability.sh stress [CYCLES]    Start/Stop through the panel (default 1000 cycles)
#   tools/reliability.sh fuzz [SECONDS]     both fuzz targets with ASan+UBSan (default 1800 s
#                                           each), executions and findings
# The program is the shipped i686 build; on a machine whose kernel runs no 32-bit programs the
# x86_64 build of the same sources stands in, and the output says so. --x86_64 takes the x86_64
# build anyway; --both (cpu, profile) measures the i686 and the x86_64 build back to back, in
# turn in every round. --build DIR (cpu, cpu-moving, latency, profile; may be repeated) measures builds made before
# instead, for example of two commits back to back: each DIR a build folder of a Windows preset.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
mode=${1:-}
[ $# -gt 0 ] && shift
out="$here/build/reliability"
mkdir -p "$out"
choice=shipped
rounds=1
args=()
given=()
case $mode in
  *-inner) args=("$@") ;;
  *)
    while [ $# -gt 0 ]; do
      case $1 in
        --x86_64) choice=x86_64 ;;
        --both) choice=both ;;
        --rounds) rounds=${2:-}; shift ;;
        --build) given+=("${2:-}"); shift ;;
        *) args+=("$1") ;;
      esac
      [ $# -gt 0 ] && shift
    done ;;
esac
case $rounds in ''|*[!0-9]*|0) echo "reliability: --rounds takes a count" >&2; exit 2 ;; esac

# The presets to measure, each built: win32 (the shipped i686 build) where this machine runs
# 32-bit programs, win64 otherwise or when asked.
pick_builds() {
  local why runs32=1 dir
  if [ ${#given[@]} -gt 0 ]; then
    for dir in "${given[@]}"; do
      [ -f "$dir/app/stardust.exe" ] && [ -f "$dir/tools/driver/stardust-driver.exe" ] ||
        { echo "reliability: $dir holds no built assistant and driver" >&2; exit 2; }
    done
    builds=("${given[@]}")
    return
  fi
  why=$(tools/can-run-32bit.sh --why) || runs32=0
  case $choice in
    x86_64) presets=(win64) ;;
    both)
      presets=(win32 win64)
      [ $runs32 = 1 ] || { presets=(win64); echo "reliability: $why; only the x86_64 build can be measured here"; } ;;
    *)
      presets=(win32)
      [ $runs32 = 1 ] || { presets=(win64); echo "reliability: $why; the x86_64 build stands in for the shipped i686 one"; } ;;
  esac
  local preset
  for preset in "${presets[@]}"; do
    { cmake --preset "$preset" && cmake --build --preset "$preset" --target stardust stardust-simgame stardust-driver; } \
      >"$out/build-$preset.log" 2>&1 || { tail -n 30 "$out/build-$preset.log"; exit 1; }
  done
  builds=("${presets[@]/#/build/}")
}
# One build only (the soak and stress runs).
pick_build() {
  [ "$choice" = both ] && { echo "reliability: --both is for cpu and profile" >&2; exit 2; }
  [ ${#given[@]} -le 1 ] || { echo "reliability: one --build for soak and stress" >&2; exit 2; }
  pick_builds
  build=${builds[0]}
}
# What a result line calls the build.
build_name() {
  local name
  case $1 in *win32) name="i686 build" ;; *win64) name="x86_64 build" ;; *) name=$1 ;; esac
  case $1 in build/*) echo "$name" ;; *) echo "$name in $1" ;; esac
}

# Inside the Wine session: the simulated game with three balls and the assistant, robot started.
start_assistant() {
  wine=tools/wine-exec.sh
  game="$build/tools/simgame/stardust-simgame.exe"
  driver="$build/tools/driver/stardust-driver.exe"
  "$wine" "$game" "pos 0 0;layout 1;ball 400 300;ball 640 250 13.5 c81e1e;ball 300 420 13.5 141414" &
  "$wine" "$game" --send "" || { echo "reliability: the simulated game did not start"; exit 1; }
  (cd "$build/app" && exec "$here/$wine" ./stardust.exe) &
  "$wine" "$driver" wait-main 60 || { echo "reliability: the assistant did not start"; exit 1; }
  for _ in $(seq 100); do [ "$("$wine" "$driver" enabled 1044 | tr -d '\r')" = 1 ] && break; sleep 0.1; done
}
# The newest process matching the pgrep arguments that serves this session's prefix (another
# run may have its own beside it).
own_process() {
  local pid
  for pid in $(pgrep "$@"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done | tail -n 1
}
own_assistant() { own_process -f '[/\\]stardust\.exe'; }
stop_assistant() {
  "$wine" "$game" --send close >/dev/null 2>&1
  local pid
  pid=$(own_assistant)
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wait 2>/dev/null
}
# Clock ticks of user and system time of a process, 0 when there is none or it is gone.
cpu_ticks() {
  [ -n "${1:-}" ] && [ -r "/proc/$1/stat" ] && awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

# The assistant's, the X server's and wineserver's processes, and their CPU ticks so far.
find_processes() {
  app=$(own_assistant)
  xvfb=$(pgrep -P "$PPID" -x Xvfb || pgrep -n -x Xvfb)
  wserver=$(own_process '^wineserver')  # wineserver64 or wineserver32
  c_app0=$(cpu_ticks "$app"); c_x0=$(cpu_ticks "$xvfb"); c_w0=$(cpu_ticks "$wserver")
}
# CPU shares since find_processes, over the seconds since $2.
print_cpu_shares() {
  local seconds=$(( $(date +%s) - $2 )) hz
  hz=$(getconf CLK_TCK)
  awk -v what="$1" -v s="$seconds" -v hz="$hz" -v a="$(( $(cpu_ticks "$app") - c_app0 ))" \
      -v x="$(( $(cpu_ticks "$xvfb") - c_x0 ))" -v w="$(( $(cpu_ticks "$wserver") - c_w0 ))" \
      'BEGIN { printf "%s: CPU share of one core over %d s: assistant %.1f %%, X server %.1f %%, wineserver %.1f %%\n", what, s, 100*a/hz/s, 100*x/hz/s, 100*w/hz/s }'
}

# The overlay's paints and refresh requests, the robot's passes and quick locks so far
# ("paints=N refreshes=M passes=P quicklocks=Q"; builds before the quick locks give the first two).
overlay_counts() { "$wine" "$driver" paints 2>/dev/null | tr -d '\r'; }
# One count of such a reading; 0 when the overlay gave none (a build without counts).
count_of() { local n; n=$(sed -n "s/.*$1=\([0-9]*\).*/\1/p" <<<"$2"); echo "${n:-0}"; }
count_between() { echo $(( $(count_of "$1" "$3") - $(count_of "$1" "$2") )); }

# Passes between two overlay_counts readings: counted by the robot, or, from a build that does
# not count them, two refresh requests each (such a build asked after every pass, twice).
passes_between() {
  if grep -q passes= <<<"$2"; then count_between passes "$1" "$2"; else echo $(( $(count_between refreshes "$1" "$2") / 2 )); fi
}
paints_between() { count_between paints "$1" "$2"; }
# Paints, refresh requests and quick locks between the readings, and the CPU per pass of the
# three processes since find_processes.
print_pass_figures() {
  local what=$1 before=$2 after=$3 seconds=$4 hz passes paints refreshes quick
  hz=$(getconf CLK_TCK)
  passes=$(passes_between "$before" "$after")
  paints=$(paints_between "$before" "$after")
  refreshes=$(count_between refreshes "$before" "$after")
  quick=$(count_between quicklocks "$before" "$after")
  awk -v what="$what" -v s="$seconds" -v hz="$hz" -v n="$passes" -v p="$paints" -v r="$refreshes" -v q="$quick" \
      -v a="$(( $(cpu_ticks "$app") - c_app0 ))" \
      -v x="$(( $(cpu_ticks "$xvfb") - c_x0 ))" -v w="$(( $(cpu_ticks "$wserver") - c_w0 ))" \
      'BEGIN { if (n <= 0) { printf "%s: no passes counted (an overlay without counts)\n", what; exit }
               printf "%s: %d passes (%.2f a second), %d quick locks (%.1f a second), %d refresh requests, %d overlay paints; CPU per pass: assistant %.1f ms, X server %.1f ms, wineserver %.1f ms\n",
                      what, n, n / s, q, q / s, r, p, 1000*a/hz/n, 1000*x/hz/n, 1000*w/hz/n }'
}

# The assistant started, the pointer held on a ball, the robot running and the ball locked; then
# the processes and the overlay's counts at that moment (counts0). $1 names the run in a failure.
start_locked() {
  start_assistant
  trap stop_assistant EXIT
  xdotool mousemove 428 312
  "$wine" "$driver" click 1044
  sleep 10  # the lock line and the first repaints
  "$wine" "$driver" log | iconv -f GBK -t UTF-8 | grep -q '锁定' || { echo "$1: no ball locked"; exit 1; }
  find_processes
  counts0=$(overlay_counts)
}

cpu_inner() {
  local minutes=$1 name t0 counts0
  name="cpu, $(build_name "$build")"
  start_locked cpu
  t0=$(date +%s)
  sleep $((minutes * 60))
  print_cpu_shares "$name" "$t0"
  print_pass_figures "$name" "$counts0" "$(overlay_counts)" "$(( $(date +%s) - t0 ))"
}

# The pointer driven round a circle over the table (radius 150 about 500, 330 of the game, so that
# it passes two balls), 60 moves a second, one turn in 3 s, for SECONDS: one xdotool process
# reading a script, so that no process is started per move.
drive_circle() {
  local seconds=$1 script="$out/circle.xdo"
  awk -v n="$((seconds * 60))" 'BEGIN { for (i = 0; i < n; i++) {
      a = 2 * 3.14159265 * i / 180
      printf "mousemove %d %d\nsleep 0.0166\n", 500 + 150 * cos(a), 330 + 150 * sin(a) } }' >"$script"
  xdotool "$script"
}

cpu_moving_inner() {
  local minutes=$1 name t0 counts0 mover
  name="cpu-moving, $(build_name "$build")"
  start_locked cpu-moving
  t0=$(date +%s)
  drive_circle $((minutes * 60)) &
  mover=$!
  wait "$mover"
  print_cpu_shares "$name" "$t0"
  print_pass_figures "$name" "$counts0" "$(overlay_counts)" "$(( $(date +%s) - t0 ))"
  xdotool mousemove 428 312
}

# Latency from outside, as a player sees it: balls A (400, 300) and B (640, 250), the pointer
# put beside each, the guide drawn (robot started, guide shown).
# The measuring is done by this checkout's driver ($meter), whatever build is measured.
latency_inner() {
  local moves=$1 a="400,300,410,300" b="640,250,630,250"
  start_assistant
  trap stop_assistant EXIT
  xdotool mousemove 410 300
  "$wine" "$driver" click 1044
  sleep 5
  echo "latency, $(build_name "$build"):"
  "$wine" "$meter" follow-latency "$moves" "$a" "$b" | tr -d '\r' | tail -n 1
  "$wine" "$meter" altd-after 8 27 "$a" "$b" 0 30 60 100 200 | tr -d '\r'
}

# A profile of the three processes while the ball is locked and the pointer still (or, with
# `moving`, driven round the circle of cpu-moving): perf's software clock sampling (hardware
# counters are often missing in virtual machines), each sample charged to its process or thread
# and the module it fell into.
profile_inner() {
  local seconds=$1 data="$out/profile-$(basename "$build").data" counts0 mover=
  start_locked profile
  if [ "${2:-}" = moving ]; then
    drive_circle $((seconds + 5)) &
    mover=$!
  fi
  perf record -q -e cpu-clock -F 997 -o "$data" -p "$app,$xvfb,$wserver" -- sleep "$seconds" >/dev/null 2>&1 ||
    { echo "profile: perf record failed"; exit 1; }
  [ -n "$mover" ] && wait "$mover"
  local counts1 passes
  counts1=$(overlay_counts)
  passes=$(passes_between "$counts0" "$counts1")
  echo "profile, $(build_name "$build"): $seconds s, $passes passes, $(paints_between "$counts0" "$counts1") overlay paints; samples in $data"
  perf script -i "$data" -F comm,pid,tid,period,ip,dso 2>/dev/null |
    python3 "$here/tools/profile_split.py" "$app" "$seconds" "$passes"
}

# soak_inner MINUTES [still]
soak_inner() {
  local minutes=$1 balls=("428 312" "668 262" "328 432") samples="$out/soak-samples.txt"
  [ "${2:-}" = still ] && { balls=("428 312"); samples="$out/soak-still-samples.txt"; }
  start_assistant
  trap stop_assistant EXIT
  "$wine" "$driver" click 1044
  find_processes
  : >"$samples"
  local t0 end next_sample=0 i=0 now bytes last_bytes=-1 after_trim=-1 told=0
  t0=$(date +%s)
  end=$((t0 + minutes * 60))
  while :; do
    now=$(date +%s)
    if [ "$now" -ge "$next_sample" ]; then
      bytes=$("$wine" "$driver" log | wc -c)
      echo "t=$((now - t0)) $("$wine" "$driver" counters | tr -d '\r') rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$app/status" 2>/dev/null) log_bytes=$bytes" |
        tee -a "$samples"
      # Samples since the message log's first trim (a sample with fewer bytes than the last).
      if [ "$after_trim" -ge 0 ]; then
        after_trim=$((after_trim + 1))
      elif [ "$last_bytes" -ge 0 ] && [ "$bytes" -lt "$last_bytes" ]; then
        after_trim=1
      fi
      last_bytes=$bytes
      next_sample=$((now + 30))
    fi
    if [ "$now" -ge "$end" ]; then
      # Memory grows with the log until its first trim; what a run must show is the slope after
      # it. With new lines coming, go on until ten samples follow the trim (at most an hour).
      [ "${2:-}" = still ] || [ "$after_trim" -ge 10 ] || [ "$now" -ge $((end + 3600)) ] && break
      [ $told = 1 ] || echo "soak: $minutes minutes done; on until ten samples after the message log's first trim"
      told=1
    fi
    # shellcheck disable=SC2086
    xdotool mousemove ${balls[$((i % ${#balls[@]}))]}
    i=$((i + 1))
    sleep 2
  done
  echo "soak: $(( ($(date +%s) - t0) / 60 )) minutes, $i pointer moves; $("$wine" "$driver" log | iconv -f GBK -t UTF-8 | grep -c '锁定' || true) lock lines in the (trimmed) message log at the end"
  print_cpu_shares soak "$t0"
  python3 - "$samples" <<'EOF'
import re, sys
rows = [dict(re.findall(r"(\w+)=(\S+)", line)) for line in open(sys.argv[1]) if line.strip()]
# The *_listed, *_in_table and windows counters stand in where the system answers no count.
keys = ["working_set", "private", "committed_private", "rss_kb", "handles", "handles_listed", "gdi",
        "gdi_in_table", "user", "windows", "threads", "log_bytes"]
# The message log grows until it is trimmed (a third cut off once it nears its limit), so the
# process may grow until then. Whether it has settled shows after the log's last trim (a sample
# with fewer log bytes than the one before), or else in the last ten minutes.
last = max(float(r["t"]) for r in rows) - 600 if rows else 0
since = "last 10 min"
sizes = [(float(r["t"]), int(r["log_bytes"])) for r in rows if r.get("log_bytes", "").isdigit()]
trims = [t for (_, before), (t, after) in zip(sizes, sizes[1:]) if after < before]
if trims and sum(1 for r in rows if float(r["t"]) >= trims[-1]) >= 5:
    last = trims[-1]
    since = "since t=%d" % last


def slope(points):
    n = len(points)
    if n < 2:
        return float("nan")
    mt = sum(t for t, _ in points) / n
    mv = sum(v for _, v in points) / n
    den = sum((t - mt) ** 2 for t, _ in points) or 1.0
    return sum((t - mt) * (v - mv) for t, v in points) / den * 3600


print("soak: counter              start          end   slope/hour %13s  (least squares, %d samples)" % (since, len(rows)))
for key in keys:
    if not any(key in r for r in rows):
        continue
    values = [(float(r["t"]), r.get(key, "n/a")) for r in rows]
    if not values or any(v in ("n/a", "") for _, v in values):
        print("soak: %-17s not answered here" % key)
        continue
    points = [(t, float(v)) for t, v in values]
    recent = [(t, v) for t, v in points if t >= last]
    print("soak: %-17s %12.0f %12.0f %12.1f %13.1f" % (key, points[0][1], points[-1][1], slope(points), slope(recent)))
EOF
}

stress_inner() {
  local cycles=$1
  start_assistant
  trap stop_assistant EXIT
  "$wine" "$driver" stress "$cycles" 428,312 668,262 328,432
}

# cpu_rounds MODE MINUTES: the CPU run of MODE, every build in turn in every round.
cpu_rounds() {
  local mode=$1 minutes=$2 round dir rc=0
  for round in $(seq "$rounds"); do
    [ "$rounds" -gt 1 ] && echo "$mode: round $round of $rounds"
    for dir in "${builds[@]}"; do
      run_session $((minutes * 60 + 600)) "$out/wineprefix" "$mode-inner" "$minutes" "$dir" || rc=1
    done
  done
  exit $rc
}

# Runs the inner mode in a private Wine session, bounded in time.
run_session() {
  local seconds=$1 prefix=$2
  shift 2
  timeout "$seconds" tools/wine-session.sh --prefix "$prefix" -- bash "$0" "$@"
}

case $mode in
  soak)
    pick_build
    minutes=${args[0]:-30}
    run_session $((minutes * 60 + 3600 + 600)) "$out/wineprefix" soak-inner "$minutes" "$build" ;;
  soak-inner) build=${args[1]}; soak_inner "${args[0]}" ;;
  soak-still)
    pick_build
    minutes=${args[0]:-30}
    run_session $((minutes * 60 + 3600 + 600)) "$out/wineprefix-still" soak-still-inner "$minutes" "$build" ;;
  soak-still-inner) build=${args[1]}; soak_inner "${args[0]}" still ;;
  cpu) pick_builds; cpu_rounds cpu "${args[0]:-5}" ;;
  cpu-inner) build=${args[1]}; cpu_inner "${args[0]}" ;;
  cpu-moving) pick_builds; cpu_rounds cpu-moving "${args[0]:-3}" ;;
  cpu-moving-inner) build=${args[1]}; cpu_moving_inner "${args[0]}" ;;
  latency)
    pick_builds
    moves=${args[0]:-40}
    preset=win32
    tools/can-run-32bit.sh >/dev/null 2>&1 || preset=win64
    { cmake --preset "$preset" && cmake --build --preset "$preset" --target stardust-driver; } \
      >"$out/build-meter.log" 2>&1 || { tail -n 30 "$out/build-meter.log"; exit 1; }
    rc=0
    for dir in "${builds[@]}"; do
      run_session 1800 "$out/wineprefix" latency-inner "$moves" "$dir" "build/$preset/tools/driver/stardust-driver.exe" || rc=1
    done
    exit $rc ;;
  latency-inner) build=${args[1]}; meter=${args[2]}; latency_inner "${args[0]}" ;;
  profile)
    command -v perf >/dev/null || { echo "profile: perf is not installed (tools/setup.sh installs it)"; exit 1; }
    pick_builds
    seconds=${args[0]:-60}
    rc=0
    for dir in "${builds[@]}"; do
      run_session $((seconds + 600)) "$out/wineprefix" profile-inner "$seconds" "$dir" "${args[1]:-}" || rc=1
    done
    exit $rc ;;
  profile-inner) build=${args[1]}; profile_inner "${args[0]}" "${args[2]:-}" ;;
  stress)
    pick_build
    cycles=${args[0]:-1000}
    run_session $((cycles * 5 + 600)) "$out/wineprefix" stress-inner "$cycles" "$build" ;;
  stress-inner) build=${args[1]}; stress_inner "${args[0]}" ;;
  fuzz)
    seconds=${args[0]:-1800}
    bash tools/setup.sh >/dev/null
    { cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_all; } >"$out/build-fuzz.log" 2>&1 ||
      { tail -n 30 "$out/build-fuzz.log"; exit 1; }
    total=0
    for fuzzer in xml_doc_fuzzer image_decode_fuzzer; do
      work="$out/corpus-$fuzzer"
      mkdir -p "$work"
      build/fuzz/fuzz/$fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$work" "fuzz/corpus/$fuzzer" >"$out/$fuzzer.log" 2>&1
      rc=$?
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$fuzzer.log" | tail -n1)
      echo "fuzz: $fuzzer: ${runs:-?} executions in $seconds s, exit code $rc$([ $rc = 0 ] && echo ", nothing found")"
      total=$((total + ${runs:-0}))
    done
    echo "fuzz: $total executions in all" ;;
  *) sed -n '2,34p' "$0"; exit 2 ;;
esac
