#!/usr/bin/env bash
# The main job: sets up the machine, builds the assistant as shipped (i686), and runs it against
# the simulated game under Xvfb + Wine — or on your own X display with --desktop. On a machine
# whose kernel runs no 32-bit programs the x86_64 build of the same sources stands in.
# The robot is started from its panel, the pointer put next to a ball and ALT+D pressed;
# the screenshots land in build/demo/. Then the offline analyser annotates a sample capture
# (build/demo/annotated.png). With --release it also builds the installer and the portable zip
# of the shipped program into build/release/. With --scale S (1.5 for 150 %) the game is also
# shown as a display at that scale shows it, on an X server large enough for it
# (build/demo/screenshot-PERCENT.png).
#   bash tools/demo.sh [--desktop] [--update-docs] [--release] [--scale S]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
desktop=0
update_docs=0
release=0
scale=
usage="usage: $0 [--desktop] [--update-docs] [--release] [--scale S]"
while [ $# -gt 0 ]; do
  case $1 in
    --desktop) desktop=1 ;;
    --update-docs) update_docs=1 ;;
    --release) release=1 ;;
    --scale)
      scale=${2:-}
      awk "BEGIN{exit !(\"$scale\" + 0 > 1 && \"$scale\" + 0 <= 5)}" || { echo "$usage (S above 1, at most 5)" >&2; exit 2; }
      shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done

bash tools/setup.sh
mkdir -p build/demo

preset=win32
if ! why=$(tools/can-run-32bit.sh --why); then
  preset=win64
  echo "demo: this machine cannot run the shipped 32-bit program ($why); the x86_64 build stands in"
fi
echo "demo: building the assistant, the simulated game and the driver (build/$preset)"
{ cmake --preset $preset && cmake --build --preset $preset --target stardust stardust-simgame stardust-driver; } \
  >build/demo/build-$preset.log 2>&1 || { tail -n 30 build/demo/build-$preset.log; exit 1; }

if [ $desktop = 1 ] && [ -n "${DISPLAY:-}" ]; then
  echo "demo: running on display $DISPLAY"
  WINEPREFIX="$here/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=" \
    STARDUST_WINE_SESSION=1 bash tools/demo-live.sh build/$preset build/demo
else
  echo "demo: running under a private X server (1280x1024x24)"
  tools/wine-session.sh -- bash tools/demo-live.sh build/$preset build/demo
fi

if [ -n "$scale" ]; then
  # The game at that scale with the docked main window beside it, in a prefix of its own (Wine
  # keeps the display size of a prefix's first program).
  screen=$(awk "BEGIN{w = int(1024 * $scale + 0.5) + 384; h = int(738 * $scale + 0.5) + 93;
                      if (h < 1024) h = 1024; printf \"%dx%dx24\", w, h}")
  echo "demo: the game at a display scale of $scale, under a private X server ($screen)"
  tools/wine-session.sh --screen "$screen" --prefix "$here/build/wineprefix-demo-scaled" -- \
    bash tools/demo-live.sh build/$preset build/demo "$scale"
fi

echo "demo: building stardust-analyse natively (build/demo-native)"
build=build/demo-native
{ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTARDUST_SANITIZE=OFF -DSTARDUST_BENCH=OFF &&
  cmake --build "$build" -j2 --target stardust-analyse; } >build/demo/build-native.log 2>&1 ||
  { tail -n 30 build/demo/build-native.log; exit 1; }
"$build/tools/analyser/stardust-analyse" --pointer 500,210 --out build/demo/annotated.png \
  tools/analyser/samples/demo_table.png
echo "demo: annotated capture written to build/demo/annotated.png"

if [ $update_docs = 1 ]; then
  cp build/demo/screenshot-alt-d.png docs/screenshot.png
  cp build/demo/annotated.png docs/annotated.png
  cp build/demo/guide-status-*.png build/demo/planner.png build/demo/planner-paths.png docs/
  echo "demo: docs/screenshot.png, docs/annotated.png, docs/planner.png, docs/planner-paths.png and the guide's docs/guide-status-*.png updated"
  if [ -n "$scale" ]; then
    percent=$(awk "BEGIN{printf \"%d\", $scale * 100 + 0.5}")
    cp "build/demo/screenshot-$percent-alt-d.png" "docs/screenshot-$percent.png"
    echo "demo: docs/screenshot-$percent.png updated"
  fi
fi

if [ $release = 1 ]; then
  echo "demo: building the release (build/win32, i686): installer and portable zip in build/release/"
  { cmake --preset win32 && cmake --build --preset win32 --target stardust -j2; } \
    >build/demo/build-win32.log 2>&1 || { tail -n 30 build/demo/build-win32.log; exit 1; }
  bash packaging/build-release.sh x86 build/win32 build/release
fi
