#!/usr/bin/env bash
# Tests the installer under Wine in a fresh prefix: the shipped x86 installer with the i686 build,
# or, on a machine that cannot run 32-bit programs, its x64 variant with the x86_64 build:
# silent install (files with the guide's pictures, Start-menu entry, uninstall key), the installed exe starts and shows
# its main window, install and uninstall refuse while the assistant runs, an upgrade over the
# install keeps an edited qv.ini and the log, the uninstaller removes the program files and
# leaves qv.ini and qvKrLog.txt.
#   packaging/test-installer.sh x86|x64 BUILD_DIR WORK_DIR
# BUILD_DIR (i686 for x86, x86_64 for x64) must hold the targets stardust and stardust-driver.
# Ends with
# "installer tests: N passed, M failed" and a non-zero exit code on any failure.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# = 3 ] || { echo "usage: $0 x86|x64 BUILD_DIR WORK_DIR" >&2; exit 2; }
source "$here/packaging/test-lib.sh"
release_test_args "$1" "$2" "$3"

if [ -z "${STARDUST_WINE_SESSION:-}" ]; then
  # Unsigned whatever the environment holds: the installed files are compared with the build's.
  unsigned_release "$arch" "$build" "$work/release" || exit 1
  rm -rf "$work/wineprefix"  # fresh prefix: no earlier install, no registry entries
  exec timeout 600 "$here/tools/wine-session.sh" --prefix "$work/wineprefix" -- bash "$0" "$@"
fi

wine="$here/tools/wine-exec.sh"
setup=$(release_file "$work/release" setup.exe)
zip=$(release_file "$work/release" portable.zip)
stage="$work/release/stage$suffix"
driver="$build/tools/driver/stardust-driver.exe"
user_dir=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData | grep -v /Public/ | head -n1)
inst="$user_dir/Local/Programs/Stardust"
menu="$user_dir/Roaming/Microsoft/Windows/Start Menu/Programs/星尘助手"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Stardust'

absent() { [ ! -e "$1" ]; }
registered() { "$wine" reg query "$key" /v InstallLocation >/dev/null 2>&1; }
unregistered() { ! registered; }
trap 'stop_app >/dev/null 2>&1' EXIT

echo "== fresh install"
check "silent install ends with exit code 0" "$wine" "$setup" /S
check "per-user folder holds stardust.exe" cmp -s "$inst/stardust.exe" "$build/app/stardust.exe"
check "the guide is installed" cmp -s "$inst/用户指南.html" "$stage/用户指南.html"
# same_pictures DIR: DIR holds exactly the guide's pictures of the stage, byte for byte.
same_pictures() {
  [ -n "$(ls "$stage/guide-pictures")" ] && diff -r -q "$stage/guide-pictures" "$1" >/dev/null
}
check "the guide's pictures are installed beside it" same_pictures "$inst/guide-pictures"
check "the sample qv.ini (GBK) is installed" cmp -s "$inst/qv.ini" "$stage/qv.ini"
check "the uninstaller is installed" test -f "$inst/uninstall.exe"
check "Start-menu entry of the program" test -f "$menu/星尘助手.lnk"
check "Start-menu entry of the uninstaller" test -f "$menu/卸载星尘助手.lnk"
check "uninstall key written" registered

echo "== the installed program"
check "the installed exe starts and shows its main window" start_app "$inst"
check "the sample qv.ini keeps the log off" absent "$inst/qvKrLog.txt"
"$wine" "$setup" /S
check "install refused while the assistant runs (exit code 2)" test $? = 2
# In place (_?=) the uninstaller runs in this process and reports its exit code.
"$wine" "$inst/uninstall.exe" /S "_?=$("$wine" winepath -w "$inst" 2>/dev/null)"
check "uninstall refused while the assistant runs (exit code 2)" test $? = 2
check "nothing removed by the refused uninstall" test -f "$inst/stardust.exe" -a -f "$inst/uninstall.exe"
check "the assistant ends" stop_app

echo "== upgrade over the install"
printf '[config]\r\nflog=on\r\n; kept by the upgrade\r\n' >"$inst/qv.ini"
cp "$inst/qv.ini" "$work/qv-edited.ini"
check "the program starts with the log switched on" start_app "$inst"
check "the assistant ends" stop_app
check "the program wrote qvKrLog.txt beside itself" test -s "$inst/qvKrLog.txt"
cp "$inst/qvKrLog.txt" "$work/log-before.txt"
printf 'an older program' >"$inst/stardust.exe"
printf 'a picture of an older guide' >"$inst/guide-pictures/older.png"
check "silent upgrade ends with exit code 0" "$wine" "$setup" /S
check "upgrade replaced the program" cmp -s "$inst/stardust.exe" "$build/app/stardust.exe"
check "upgrade kept the edited qv.ini" cmp -s "$inst/qv.ini" "$work/qv-edited.ini"
check "upgrade kept qvKrLog.txt" cmp -s "$inst/qvKrLog.txt" "$work/log-before.txt"
check "upgrade left only this version's guide pictures" same_pictures "$inst/guide-pictures"

echo "== uninstall"
check "silent uninstall finishes" uninstall_and_wait "$inst"
check "stardust.exe removed" absent "$inst/stardust.exe"
check "guide removed" absent "$inst/用户指南.html"
check "guide pictures removed" absent "$inst/guide-pictures"
check "uninstaller removed" absent "$inst/uninstall.exe"
check "Start-menu folder removed" absent "$menu"
check "uninstall key removed" unregistered
check "qv.ini left as the user edited it" cmp -s "$inst/qv.ini" "$work/qv-edited.ini"
check "qvKrLog.txt left" cmp -s "$inst/qvKrLog.txt" "$work/log-before.txt"

echo "== portable zip"
portable="$work/portable"
rm -rf "$portable"
check "the zip unpacks" unzip -q "$zip" -d "$portable"
folder=$(ls -d "$portable"/stardust-*)
check "the zip's stardust.exe is the built one" cmp -s "$folder/stardust.exe" "$build/app/stardust.exe"
check "the zip's guide has its pictures beside it" same_pictures "$folder/guide-pictures"
check "the zip's stardust.exe starts and shows its main window" start_app "$folder"
check "the zip's qv.ini keeps the log off" absent "$folder/qvKrLog.txt"
check "the assistant ends" stop_app

echo "installer tests: $passed passed, $failed failed"
[ "$failed" = 0 ]
