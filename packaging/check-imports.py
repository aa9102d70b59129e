#!/usr/bin/env python3
"""Checks that Windows executables import only DLLs that Windows never looks for beside them.

    check-imports.py EXE...                                 reads the imports with objdump -p
                                                            and the manifest from the file
    check-imports.py --objdump-output FILE [--manifest M]  checks saved objdump -p output, with
                                                            M as the manifest (for the tests)

Allowed are the DLLs on the KnownDLLs list of every supported Windows (known_dlls.py): any
other DLL, when imported, is looked for in the program's folder first, where a file of that
name left in a Downloads folder would be loaded (load such a DLL at run time from the system
folder instead). comctl32.dll is allowed when the manifest asks for version 6 of the common
controls, which then comes from the side-by-side store. A run-time DLL of the compiler would in
addition be missing on the player's machine.

Prints the imported DLLs; exits 1 naming each DLL outside the list, and 1 when no import table
is found at all (a file that is not an executable must not pass)."""
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import known_dlls
import pe_file

ASSEMBLY = "{urn:schemas-microsoft-com:asm.v1}"


def imported_dlls(objdump_text):
    return re.findall(r"^\s*DLL Name:\s*(\S+)\s*$", objdump_text, re.MULTILINE)


def asks_for_common_controls_6(manifest):
    """True when the manifest names version 6 of the common controls as a dependency."""
    if not manifest:
        return False
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError:
        return False
    for dependency in root.iter(f"{ASSEMBLY}dependentAssembly"):
        for identity in dependency.iter(f"{ASSEMBLY}assemblyIdentity"):
            if (identity.get("name") == "Microsoft.Windows.Common-Controls"
                    and identity.get("version", "").split(".")[0] == "6"):
                return True
    return False


def check(label, objdump_text, manifest):
    dlls = imported_dlls(objdump_text)
    if not dlls:
        print(f"{label}: no import table found")
        return False
    print(f"{label}: imports {', '.join(dlls)}")
    common_controls = asks_for_common_controls_6(manifest)
    ok = True
    for dll in dlls:
        name = dll.lower()
        if known_dlls.is_known(name):
            continue
        if name == known_dlls.COMMON_CONTROLS and common_controls:
            continue
        if name == known_dlls.COMMON_CONTROLS:
            print(f"{label}: {dll} without a manifest asking for common controls 6 would be looked for "
                  "beside the program")
        else:
            print(f"{label}: {dll} is not a system DLL that Windows keeps from the program's folder "
                  "(load it at run time from the system folder)")
        ok = False
    return ok


def main(args):
    if args and args[0] == "--objdump-output" and len(args) in (2, 4):
        manifest = None
        if len(args) == 4:
            if args[2] != "--manifest":
                print(__doc__.strip())
                return 2
            with open(args[3], "rb") as f:
                manifest = f.read()
        with open(args[1], encoding="utf-8") as f:
            return 0 if check(args[1], f.read(), manifest) else 1
    if not args or args[0].startswith("--"):
        print(__doc__.strip())
        return 2
    ok = True
    for exe in args:
        result = subprocess.run(["objdump", "-p", exe], capture_output=True, text=True)
        if result.returncode != 0:
            print(f"{exe}: objdump failed: {result.stderr.strip()}")
            ok = False
            continue
        try:
            with open(exe, "rb") as f:
                manifest = pe_file.PeFile(f.read()).manifest()
        except (OSError, pe_file.PeError) as error:
            print(f"{exe}: {error}")
            ok = False
            continue
        ok = check(exe, result.stdout, manifest) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
