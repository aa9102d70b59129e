#!/usr/bin/env bash
# Builds the installer and the portable zip from a finished build of stardust.exe.
#   packaging/build-release.sh x86|x64 BUILD_DIR OUT_DIR
# x86 (from the i686 build) is what ships; x64 (from the x86_64 build) exists for the installer
# test on machines whose kernel runs no 32-bit programs. Writes OUT_DIR/stardust-VERSION[-x64]-setup.exe and
# OUT_DIR/stardust-VERSION[-x64]-portable.zip; refuses an exe that needs non-system DLLs.
set -euo pipefail
[ $# = 3 ] || { echo "usage: $0 x86|x64 BUILD_DIR OUT_DIR" >&2; exit 2; }
arch=$1
build=$2
out=$3
case $arch in x86) suffix= ;; x64) suffix=-x64 ;; *) echo "$0: arch must be x86 or x64" >&2; exit 2 ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
exe="$build/app/stardust.exe"
[ -f "$exe" ] || { echo "$0: $exe not found (build the target stardust first)" >&2; exit 1; }

# The version the program reports about itself: the build's value.
version=$(sed -n 's/^#define STARDUST_VERSION_TEXT "\([0-9.]*\)"$/\1/p' "$build/generated/build_values.h")
[[ $version =~ ^[0-9]+\.[0-9]+$ ]] || { echo "$0: no version in $build/generated/build_values.h" >&2; exit 1; }

python3 "$here/packaging/check-imports.py" "$exe"

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage="$out/stage$suffix"
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/stardust.exe"
cp "$here/res/stardust.ico" "$stage/stardust.ico"
# The program reads its ini with the ANSI profile calls: GBK text, Windows line ends.
iconv -f UTF-8 -t GBK "$here/packaging/qv.ini" | sed 's/$/\r/' >"$stage/qv.ini"
# The guide with this build's version and addresses; its pictures in guide-pictures/ beside it.
python3 "$here/packaging/guide_html.py" "$here/docs/用户指南.md" "$stage/用户指南.html" \
  --values "$build/generated/build_values.h"

setup="$out/stardust-$version$suffix-setup.exe"
zip="$out/stardust-$version$suffix-portable.zip"
rm -f "$setup" "$zip"
makensis -V2 -INPUTCHARSET UTF8 -DARCH="$arch" -DVERSION="$version" -DSTAGE_DIR="$stage" \
  -DOUT_FILE="$setup" "$here/packaging/stardust.nsi"

python3 - "$stage" "$zip" "stardust-$version$suffix" <<'EOF'
import pathlib, sys, zipfile
stage, target, folder = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for name in ("stardust.exe", "qv.ini", "用户指南.html"):
        z.write(stage / name, f"{folder}/{name}")
    for picture in sorted((stage / "guide-pictures").iterdir()):
        z.write(picture, f"{folder}/guide-pictures/{picture.name}")
EOF
echo "release: $setup"
echo "release: $zip"
