#!/usr/bin/env bash
# Tests of check-imports.py on saved objdump output, then the check of real executables.
#   packaging/test-check-imports.sh [EXE...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failed=0
# fixture : expected exit code (0 passes, 1 names a foreign DLL or finds no imports)
while read -r fixture expected; do
  python3 "$here/check-imports.py" --objdump-output "$here/tests/$fixture" >/dev/null
  rc=$?
  if [ "$rc" = "$expected" ]; then echo "ok: $fixture -> $rc"; else echo "FAILED: $fixture -> $rc, expected $expected"; failed=1; fi
done <<'TABLE'
imports-system-only.txt 0
imports-thread-runtime.txt 1
imports-cxx-runtime.txt 1
imports-none.txt 1
TABLE
# The foreign DLL is named in the report.
report=$(python3 "$here/check-imports.py" --objdump-output "$here/tests/imports-thread-runtime.txt")
grep -q "libwinpthread-1.dll is not a system DLL" <<<"$report" || { echo "FAILED: foreign DLL not named"; failed=1; }
for exe in "$@"; do
  python3 "$here/check-imports.py" "$exe" || failed=1
done
[ "$failed" = 0 ]
