#!/usr/bin/env bash
# Reliability figures of the assistant as shipped (run by hand, not in CI). Each run is bounded
# in time and uses only a private X server and Wine session, and loopback.
#   tools/reliability.sh soak [MINUTES]     the assistant against the simulated game (default 30
#                                           minutes), the pointer moving among three balls;
#                                           process counters every 30 s with start, end and
#                                           slope; CPU shares of the assistant, X and wineserver
#   tools/reliability.sh soak-still [MIN]   the same with the pointer held on one ball: no new
#                                           lines, so what grows is the passes' own doing
#   tools/reliability.sh cpu [MINUTES]      CPU shares of the assistant, X and wineserver with
#                                           the pointer held still on a locked ball (default 5)
#   tools/reliability.sh stress [CYCLES]    Start/Stop through the panel (default 1000 cycles)
#   tools/reliability.sh fuzz [SECONDS]     both fuzz targets with ASan+UBSan (default 1800 s
#                                           each), executions and findings
# The program is the shipped i686 build; on a machine whose kernel runs no 32-bit programs the
# x86_64 build of the same sources stands in, and the output says so.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
mode=${1:-}
out="$here/build/reliability"
mkdir -p "$out"

pick_build() {
  preset=win32
  if ! why=$(tools/can-run-32bit.sh --why); then
    preset=win64
    echo "reliability: $why; the x86_64 build stands in for the shipped i686 one"
  fi
  { cmake --preset $preset && cmake --build --preset $preset --target stardust stardust-simgame stardust-driver; } \
    >"$out/build-$preset.log" 2>&1 || { tail -n 30 "$out/build-$preset.log"; exit 1; }
  build=build/$preset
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

cpu_inner() {
  local minutes=$1
  start_assistant
  trap stop_assistant EXIT
  xdotool mousemove 428 312
  "$wine" "$driver" click 1044
  sleep 10  # the lock line and the first repaints
  "$wine" "$driver" log | iconv -f GBK -t UTF-8 | grep -q '锁定' || { echo "cpu: no ball locked"; exit 1; }
  find_processes
  local t0
  t0=$(date +%s)
  sleep $((minutes * 60))
  print_cpu_shares cpu "$t0"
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
  local t0 end next_sample=0 i=0 now
  t0=$(date +%s)
  end=$((t0 + minutes * 60))
  while :; do
    now=$(date +%s)
    if [ "$now" -ge "$next_sample" ]; then
      echo "t=$((now - t0)) $("$wine" "$driver" counters | tr -d '\r') rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$app/status" 2>/dev/null) log_bytes=$("$wine" "$driver" log | wc -c)" |
        tee -a "$samples"
      next_sample=$((now + 30))
    fi
    [ "$now" -ge "$end" ] && break
    # shellcheck disable=SC2086
    xdotool mousemove ${balls[$((i % ${#balls[@]}))]}
    i=$((i + 1))
    sleep 2
  done
  echo "soak: $minutes minutes, $i pointer moves; $("$wine" "$driver" log | iconv -f GBK -t UTF-8 | grep -c '锁定' || true) lock lines in the (trimmed) message log at the end"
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

case $mode in
  soak)
    pick_build
    minutes=${2:-30}
    exec timeout $((minutes * 60 + 600)) tools/wine-session.sh --prefix "$out/wineprefix" -- bash "$0" soak-inner "$minutes" "$build" ;;
  soak-inner) build=$3; soak_inner "$2" ;;
  soak-still)
    pick_build
    minutes=${2:-30}
    exec timeout $((minutes * 60 + 600)) tools/wine-session.sh --prefix "$out/wineprefix-still" -- bash "$0" soak-still-inner "$minutes" "$build" ;;
  soak-still-inner) build=$3; soak_inner "$2" still ;;
  cpu)
    pick_build
    minutes=${2:-5}
    exec timeout $((minutes * 60 + 600)) tools/wine-session.sh --prefix "$out/wineprefix" -- bash "$0" cpu-inner "$minutes" "$build" ;;
  cpu-inner) build=$3; cpu_inner "$2" ;;
  stress)
    pick_build
    cycles=${2:-1000}
    exec timeout $((cycles * 5 + 600)) tools/wine-session.sh --prefix "$out/wineprefix" -- bash "$0" stress-inner "$cycles" "$build" ;;
  stress-inner) build=$3; stress_inner "$2" ;;
  fuzz)
    seconds=${2:-1800}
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
  *) sed -n '2,17p' "$0"; exit 2 ;;
esac
