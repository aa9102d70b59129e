#!/usr/bin/env bash
# Tests of check-imports.py on saved objdump output and manifests, then the check of real
# executables: each must pass as built and fail with its manifest hidden (its comctl32.dll would
# then be looked for beside it).
#   packaging/test-check-imports.sh [EXE...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failed=0
# fixture, manifest (- for none), expected exit code (0 passes, 1 names a DLL or finds no imports)
while read -r fixture manifest expected; do
  args=(--objdump-output "$here/tests/$fixture")
  [ "$manifest" = - ] || args+=(--manifest "$here/tests/$manifest")
  python3 "$here/check-imports.py" "${args[@]}" >/dev/null
  rc=$?
  if [ "$rc" = "$expected" ]; then
    echo "ok: $fixture $manifest -> $rc"
  else
    echo "FAILED: $fixture $manifest -> $rc, expected $expected"; failed=1
  fi
done <<'TABLE'
imports-system-only.txt - 0
imports-thread-runtime.txt - 1
imports-cxx-runtime.txt - 1
imports-none.txt - 1
imports-wininet.txt - 1
imports-version.txt - 1
imports-common-controls.txt manifest-common-controls-6.xml 0
imports-common-controls.txt manifest-no-common-controls.xml 1
imports-common-controls.txt manifest-common-controls-5.xml 1
imports-common-controls.txt - 1
TABLE
# The refused DLL is named in the report.
report=$(python3 "$here/check-imports.py" --objdump-output "$here/tests/imports-thread-runtime.txt")
grep -q "libwinpthread-1.dll is not a system DLL" <<<"$report" || { echo "FAILED: foreign DLL not named"; failed=1; }
report=$(python3 "$here/check-imports.py" --objdump-output "$here/tests/imports-wininet.txt")
grep -q "WININET.dll is not a system DLL" <<<"$report" || { echo "FAILED: wininet.dll not named"; failed=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for exe in "$@"; do
  python3 "$here/check-imports.py" "$exe" || failed=1
  hidden="$scratch/$(basename "$exe")"
  python3 -c "
import sys; sys.path.insert(0, '$here'); import pe_file
data = open(sys.argv[1], 'rb').read()
open(sys.argv[2], 'wb').write(pe_file.PeFile(data).without_manifest())" "$exe" "$hidden" || failed=1
  if python3 "$here/check-imports.py" "$hidden" >/dev/null; then
    echo "FAILED: $exe passes with its manifest hidden"; failed=1
  else
    echo "ok: $exe fails with its manifest hidden"
  fi
done
[ "$failed" = 0 ]
