# Shared by the release tests (sourced): counting checks, the release's file suffix, and the
# assistant started and ended under Wine.

passed=0
failed=0
check() {  # check DESCRIPTION command... : one test
  if "${@:2}"; then
    passed=$((passed + 1)); echo "ok: $1"
  else
    failed=$((failed + 1)); echo "FAILED: $1"
  fi
}
fails() { ! "$@"; }

# The file-name suffix of the release files of ARCH: none for x86 (the shipped one), -x64.
release_suffix() {  # release_suffix x86|x64
  case $1 in
    x86) echo "" ;;
    x64) echo "-x64" ;;
    *) echo "arch must be x86 or x64" >&2; return 2 ;;
  esac
}

# Needs $wine (tools/wine-exec.sh) and $driver (stardust-driver.exe).
drive() { "$wine" "$driver" "$@" 2>/dev/null; }
app_pid=
start_app() {  # start_app FOLDER: FOLDER/stardust.exe, until its main window shows
  (cd "$1" && exec "$wine" ./stardust.exe) >/dev/null 2>&1 &
  app_pid=$!
  drive wait-main 40
}
stop_app() {  # ends the assistant started last and waits until its window is gone
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  app_pid=
  for _ in $(seq 50); do  # until the window with the instance mark is gone
    drive visible >/dev/null || return 0
    sleep 0.2
  done
  return 1
}
