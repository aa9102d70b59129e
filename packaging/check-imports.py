#!/usr/bin/env python3
"""Checks that Windows executables import only DLLs that every Windows system has.

    check-imports.py EXE...                 reads the imports with objdump -p
    check-imports.py --objdump-output FILE  checks saved objdump -p output (for the tests)

Prints the imported DLLs; exits 1 naming each DLL outside the list (a run-time DLL of the
compiler, for instance, would be missing on the player's machine), and 1 when no import table
is found at all (a file that is not an executable must not pass).
"""
import re
import subprocess
import sys

SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "shlwapi.dll",
    "comctl32.dll", "comdlg32.dll", "ole32.dll", "oleaut32.dll", "wininet.dll", "msvcrt.dll",
    "winmm.dll", "version.dll", "ws2_32.dll",
}


def imported_dlls(objdump_text):
    return re.findall(r"^\s*DLL Name:\s*(\S+)\s*$", objdump_text, re.MULTILINE)


def check(label, objdump_text):
    dlls = imported_dlls(objdump_text)
    if not dlls:
        print(f"{label}: no import table found")
        return False
    foreign = [d for d in dlls if d.lower() not in SYSTEM_DLLS]
    print(f"{label}: imports {', '.join(dlls)}")
    for dll in foreign:
        print(f"{label}: {dll} is not a system DLL")
    return not foreign


def main(args):
    if len(args) == 2 and args[0] == "--objdump-output":
        with open(args[1], encoding="utf-8") as f:
            return 0 if check(args[1], f.read()) else 1
    if not args:
        print(__doc__.strip())
        return 2
    ok = True
    for exe in args:
        result = subprocess.run(["objdump", "-p", exe], capture_output=True, text=True)
        if result.returncode != 0:
            print(f"{exe}: objdump failed: {result.stderr.strip()}")
            ok = False
            continue
        ok = check(exe, result.stdout) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
