#!/usr/bin/env bash
# Installs everything the builds and tests need on a fresh Debian bookworm machine,
# generates the zh_CN.UTF-8 locale and prepares the Wine prefix inside the build tree.
# Idempotent: a second run only checks and returns quickly.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build g++ pkg-config
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  googletest libgtest-dev libbenchmark-dev libstb-dev libpugixml-dev libopencv-dev
  clang libclang-rt-14-dev
  wine wine64 xvfb xdotool imagemagick x11-apps x11-xserver-utils fonts-wqy-microhei locales
  nginx openssl python3 nsis osslsigncode zip unzip file
  chromium
  linux-perf
)

# The shipped program is 32-bit: Debian's 32-bit Wine runs it (as 64-bit Windows runs it for
# our users), so the i386 architecture must be known to dpkg before the package list is read.
need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi
packages+=(wine32:i386)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Chinese locale, so that Wine's ANSI code page is 936 (GBK).
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  sed -i 's/^# *zh_CN.UTF-8/zh_CN.UTF-8/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi

# Wine prefix inside the build tree.
"$here/tools/wine-prefix.sh"
