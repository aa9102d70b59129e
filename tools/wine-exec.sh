#!/usr/bin/env bash
# Runs one Windows program under Wine with the loader its kind needs: /usr/lib/wine/wine for
# 32-bit programs (PE32, the shipped kind), /usr/lib/wine/wine64 for 64-bit ones and for Wine's
# own commands (reg, winepath, ...). A program of this machine (a test script that CMake hands
# over as its emulator's argument) runs as it is. Inside a session (tools/wine-session.sh) it
# uses that session's X server and prefix; outside one it opens a session of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "${STARDUST_WINE_SESSION:-}" != 1 ]; then
  exec "$here/tools/wine-session.sh" -- "$0" "$@"
fi
loader=/usr/lib/wine/wine64
if [ -f "${1:-}" ]; then
  if [ "$(head -c 2 "$1")" != MZ ]; then
    exec "$@"
  fi
  # The machine field of the PE header: 0x014c is i386.
  pe=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ' || true)
  machine=$(od -An -t x2 -j "$((${pe:-0} + 4))" -N 2 "$1" 2>/dev/null | tr -d ' ' || true)
  [ "$machine" = 014c ] && loader=/usr/lib/wine/wine
fi
exec "$loader" "$@"
