#!/usr/bin/env bash
# Builds the installer and the portable zip from a finished build of stardust.exe.
#   packaging/build-release.sh x86|x64 BUILD_DIR OUT_DIR
# x86 (from the i686 build) is what ships; x64 (from the x86_64 build) exists for the installer
# test on machines whose kernel runs no 32-bit programs. Writes OUT_DIR/stardust-VERSION[-x64]-setup.exe and
# OUT_DIR/stardust-VERSION[-x64]-portable.zip, and OUT_DIR/SHA256SUMS over the release files
# there; refuses an exe that imports DLLs Windows would look for beside it.
# With STARDUST_SIGN_CERT and STARDUST_SIGN_KEY set (see sign-file.sh; optional password file and
# time-stamp server), stardust.exe, the uninstaller and the installer are signed with
# Authenticode; without them the release is unsigned and the script says so.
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

signing=
if [ -n "${STARDUST_SIGN_CERT:-}" ] || [ -n "${STARDUST_SIGN_KEY:-}" ]; then
  [ -n "${STARDUST_SIGN_CERT:-}" ] && [ -n "${STARDUST_SIGN_KEY:-}" ] ||
    { echo "$0: set both STARDUST_SIGN_CERT and STARDUST_SIGN_KEY to sign, or neither" >&2; exit 1; }
  for f in "$STARDUST_SIGN_CERT" "$STARDUST_SIGN_KEY" ${STARDUST_SIGN_PASS_FILE:+"$STARDUST_SIGN_PASS_FILE"}; do
    [ -r "$f" ] || { echo "$0: cannot read $f" >&2; exit 1; }
  done
  command -v osslsigncode >/dev/null || { echo "$0: osslsigncode is not installed (tools/setup.sh)" >&2; exit 1; }
  signing=1
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage="$out/stage$suffix"
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/stardust.exe"
if [ -n "$signing" ]; then
  bash "$here/packaging/sign-file.sh" "$stage/stardust.exe"
fi
cp "$here/res/stardust.ico" "$stage/stardust.ico"
# The program reads its ini with the ANSI profile calls: GBK text, Windows line ends.
iconv -f UTF-8 -t GBK "$here/packaging/qv.ini" | sed 's/$/\r/' >"$stage/qv.ini"
# The guide with this build's version and addresses; its pictures in guide-pictures/ beside it.
python3 "$here/packaging/guide_html.py" "$here/docs/用户指南.md" "$stage/用户指南.html" \
  --values "$build/generated/build_values.h"

setup="$out/stardust-$version$suffix-setup.exe"
zip="$out/stardust-$version$suffix-portable.zip"
rm -f "$setup" "$zip"
nsis_signing=()
[ -z "$signing" ] || nsis_signing=(-DSIGN_SCRIPT="$here/packaging/sign-file.sh")
makensis -V2 -INPUTCHARSET UTF8 -DARCH="$arch" -DVERSION="$version" -DSTAGE_DIR="$stage" \
  -DOUT_FILE="$setup" "${nsis_signing[@]}" "$here/packaging/stardust.nsi"

python3 - "$stage" "$zip" "stardust-$version$suffix" <<'EOF'
import pathlib, sys, zipfile
stage, target, folder = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for name in ("stardust.exe", "qv.ini", "用户指南.html"):
        z.write(stage / name, f"{folder}/{name}")
    for picture in sorted((stage / "guide-pictures").iterdir()):
        z.write(picture, f"{folder}/guide-pictures/{picture.name}")
EOF
# Checksums of every release file in the folder, for players to compare with what they got.
(cd "$out" && find . -maxdepth 1 -type f \( -name 'stardust-*-setup.exe' -o -name 'stardust-*-portable.zip' \) \
  -printf '%f\n' | LC_ALL=C sort | xargs -r sha256sum >SHA256SUMS)
echo "release: $setup"
echo "release: $zip"
echo "release: $out/SHA256SUMS"
if [ -n "$signing" ]; then
  echo "release: stardust.exe, the uninstaller and the installer are signed"
else
  echo "release: UNSIGNED (set STARDUST_SIGN_CERT and STARDUST_SIGN_KEY to sign); players see an unknown publisher"
fi
