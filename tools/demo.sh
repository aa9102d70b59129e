#!/usr/bin/env bash
# The main job for now: sets up the machine, builds the offline analyser natively and runs it
# on the bundled demo capture with the pointer next to the red ball. Prints the verdict and
# writes the annotated capture to build/demo/annotated.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash tools/setup.sh

build=build/demo-native
echo "demo: building stardust-analyse in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTARDUST_SANITIZE=OFF -DSTARDUST_BENCH=OFF >"$build.log" 2>&1 ||
  { tail -n 30 "$build.log"; exit 1; }
cmake --build "$build" -j2 --target stardust-analyse >>"$build.log" 2>&1 || { tail -n 30 "$build.log"; exit 1; }

mkdir -p build/demo
"$build/tools/analyser/stardust-analyse" --pointer 500,210 --out build/demo/annotated.png \
  tools/analyser/samples/demo_table.png
echo "demo: annotated capture written to build/demo/annotated.png"
