#!/usr/bin/env bash
# Start refused on screens the recognition cannot work with: each case gets its own X server
# of that size and depth, one after the other in a prefix of their own (Wine keeps the display
# of a prefix's first program until its wineserver ends, which each session does).
#   start_checks.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
fail=0
run_case() {  # run_case SCREEN EXPECTED(colour|resolution|ok)
  local screen=$1 expected=$2
  "$src/tools/wine-session.sh" --screen "$screen" --prefix "$prefix" -- bash -c '
    build=$1; expected=$2; src=$3
    w=$src/tools/wine-exec.sh
    drive() { "$w" "$build/tools/driver/stardust-driver.exe" "$@" 2>/dev/null; }
    (cd "$build/app" && exec "$w" ./stardust.exe) &
    drive wait-main 60 || { echo "main window missing"; exit 1; }
    for _ in $(seq 100); do [ "$(drive enabled 1044 | tr -d "\r")" = 1 ] && break; sleep 0.1; done
    drive click 1044
    sleep 3
    box=$(drive message-box | iconv -f GBK -t UTF-8)
    start=$(drive enabled 1044 | tr -d "\r"); stop=$(drive enabled 1045 | tr -d "\r")
    log=$(drive log | iconv -f GBK -t UTF-8)
    case $expected in
      colour) want="启动失败!!
运行需要系统颜色质量必须为32位!
请你设置你的系统颜色质量为32位!!" ;;
      resolution) want="启动失败!!
屏幕分辨率不能小于1024*768才可以使用,请设置你的屏幕分辨率!!" ;;
      ok) want="" ;;
    esac
    if [ "$expected" = ok ]; then
      [ -z "$box" ] && [ "$start" = 0 ] && [ "$stop" = 1 ] && echo "$log" | grep -q "请打开桌球游戏" && exit 0
    else
      echo "$box" | grep -q "^001:星尘:" && echo "$box" | grep -qF "$want" && [ "$start" = 1 ] && [ "$stop" = 0 ] &&
        ! echo "$log" | grep -q "请打开桌球游戏" && exit 0
    fi
    echo "box: [$box] start=$start stop=$stop"; echo "$log" | tail -3
    exit 1
  ' _ "$build" "$expected" "$src"
  local rc=$?
  if [ $rc = 0 ]; then echo "ok   $screen: $expected"; else echo "FAIL $screen: expected $expected"; fail=1; fi
}
prefix="$build/wineprefix-screens"
run_case 1280x1024x16 colour
run_case 800x600x16 colour
run_case 1024x767x24 resolution
run_case 1023x768x24 resolution
run_case 1024x768x24 ok
rm -rf "$prefix"
exit $fail
