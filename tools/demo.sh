#!/usr/bin/env bash
# The main job: sets up the machine, builds the assistant as shipped (i686), and runs it against
# the simulated game under Xvfb + Wine — or on your own X display with --desktop. On a machine
# whose kernel runs no 32-bit programs the x86_64 build of the same sources stands in.
# The robot is started from its panel, the pointer put next to a ball and ALT+D pressed;
# the screenshots land in build/demo/. Then the offline analyser annotates a sample capture
# (build/demo/annotated.png). With --release it also builds the installer and the portable zip
# of the shipped program into build/release/.
#   bash tools/demo.sh [--desktop] [--update-docs] [--release]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
desktop=0
update_docs=0
release=0
for arg in "$@"; do
  case $arg in
    --desktop) desktop=1 ;;
    --update-docs) update_docs=1 ;;
    --release) release=1 ;;
    *) echo "usage: $0 [--desktop] [--update-docs] [--release]" >&2; exit 2 ;;
  esac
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
  cp build/demo/guide-status-*.png build/demo/planner.png docs/
  echo "demo: docs/screenshot.png, docs/annotated.png, docs/planner.png and the guide's docs/guide-status-*.png updated"
fi

if [ $release = 1 ]; then
  echo "demo: building the release (build/win32, i686): installer and portable zip in build/release/"
  { cmake --preset win32 && cmake --build --preset win32 --target stardust -j2; } \
    >build/demo/build-win32.log 2>&1 || { tail -n 30 build/demo/build-win32.log; exit 1; }
  bash packaging/build-release.sh x86 build/win32 build/release
fi
