#!/usr/bin/env bash
# Exit code 0 when this machine runs 32-bit Windows programs: Debian's 32-bit Wine is installed
# and the kernel executes 32-bit code. Some kernels boot with their 32-bit emulation off
# ("32-bit emulation disabled" in the kernel log); then only 64-bit programs can be tested.
#   tools/can-run-32bit.sh [--why]   (--why prints the reason when the answer is no)
why() { [ "${1:-}" = --why ] && echo "$2"; exit 1; }
[ -x /usr/lib/wine/wine ] || why "${1:-}" "Debian's 32-bit Wine (wine32:i386) is not installed"
/usr/lib/wine/wine --version >/dev/null 2>&1 ||
  why "${1:-}" "the kernel does not execute 32-bit programs (its 32-bit emulation is off)"
exit 0
