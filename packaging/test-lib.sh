# Shared by the release tests (sourced): counting checks, the release's arguments, files and
# unsigned build, the assistant started and ended under Wine, and the uninstaller run to its end.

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

# The arguments every release test takes: sets arch, suffix (release_suffix), build (the build
# folder, absolute) and work (the work folder, made if missing, absolute). Exits 2 on a bad ARCH.
release_test_args() {  # release_test_args ARCH BUILD_DIR WORK_DIR
  arch=$1
  suffix=$(release_suffix "$arch") || exit 2
  build=$(cd "$2" && pwd)
  work=$(mkdir -p "$3" && cd "$3" && pwd)
}

# The release file DIR/stardust-VERSION$suffix-NAME (NAME: setup.exe, portable.zip) of this arch
# only: VERSION is digits and dots, so an x64 file never passes for the x86 one. Needs $suffix.
release_file() {  # release_file DIR NAME
  ls "$1"/stardust-*-"$2" | grep -- "/stardust-[0-9.]*[0-9]$suffix-$2\$"
}

# Builds the release unsigned whatever signing settings the environment holds: no certificate
# is used and no time-stamp server is contacted.
unsigned_release() {  # unsigned_release ARGS... (those of build-release.sh)
  env -u STARDUST_SIGN_CERT -u STARDUST_SIGN_KEY -u STARDUST_SIGN_PASS_FILE -u STARDUST_SIGN_TIMESTAMP_URL \
    bash "$here/packaging/build-release.sh" "$@"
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

# Runs FOLDER/uninstall.exe silently and waits for it: it copies itself away, runs from there and
# deletes the original. Needs $wine.
uninstall_and_wait() {  # uninstall_and_wait FOLDER
  "$wine" "$1/uninstall.exe" /S || return 1
  for _ in $(seq 300); do
    [ -e "$1/uninstall.exe" ] || { sleep 1; return 0; }
    sleep 0.2
  done
  return 1
}
