#!/usr/bin/env bash
# Runs one Windows program under wine64. Inside a session (tools/wine-session.sh) it uses
# that session's X server and prefix; outside one it opens a session of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "${STARDUST_WINE_SESSION:-}" != 1 ]; then
  exec "$here/tools/wine-session.sh" -- "$0" "$@"
fi
exec /usr/lib/wine/wine64 "$@"
