#!/usr/bin/env python3
"""Lists the DLLs that a Windows executable names itself, read from the file:

    dll-names.py EXE [SYSTEM_DIR...]

- its imports;
- texts in it (ANSI or UTF-16, NUL-terminated) that end in ".dll": names it loads at run time
  (and those of delayed imports, which are such texts too);
- with SYSTEM_DIRs: bare texts of letters, digits and "_" that name a DLL of those folders
  once ".dll" is added (some programs keep a list like "UXTHEME", "VERSION" and add it);
  and the imports of the DLLs of those folders that it loads at run time (named in texts)
  and that are not KnownDLLs: loading riched32.dll loads riched20.dll too,
  by the same search.

Prints one line per DLL, lower case: "name<TAB>how" (import, text, bare text,
"import of X"; the first that applies). Exit code 1 when the file is not an executable."""
import os
import re
import sys

import known_dlls
import pe_file

DLL_TEXT = re.compile(rb"(?<![\x21-\x7e])([A-Za-z0-9_.\-]{1,64}\.[dD][lL][lL])\x00")
DLL_TEXT_WIDE = re.compile(rb"(?<![\x21-\x7e]\x00)((?:[A-Za-z0-9_.\-]\x00){1,64}\.\x00[dD]\x00[lL]\x00[lL]\x00)\x00\x00")
BARE_TEXT = re.compile(rb"(?<![\x21-\x7e])([A-Za-z][A-Za-z0-9_]{2,31})\x00")
BARE_TEXT_WIDE = re.compile(rb"(?<![\x21-\x7e]\x00)((?:[A-Za-z0-9_]\x00){3,32})\x00\x00")


def system_dlls(folders):
    names = set()
    for folder in folders:
        for entry in os.listdir(folder):
            if entry.lower().endswith(".dll"):
                names.add(entry.lower())
    return names


def dll_texts(data):
    """Texts of DATA (ANSI or UTF-16, NUL-terminated) that end in ".dll"."""
    names = [m.group(1).decode("ascii") for m in DLL_TEXT.finditer(data)]
    return names + [m.group(1).decode("utf-16-le") for m in DLL_TEXT_WIDE.finditer(data)]


def bare_dll_texts(data, known):
    """Bare texts of DATA that name a DLL of the set KNOWN (lower case) once ".dll" is added."""
    bare = [m.group(1).decode("ascii") for m in BARE_TEXT.finditer(data)]
    bare += [m.group(1).decode("utf-16-le") for m in BARE_TEXT_WIDE.finditer(data)]
    return [text + ".dll" for text in bare if text.lower() + ".dll" in known]


def named_dlls(data, folders=()):
    found = {}

    def add(name, how):
        found.setdefault(name.lower(), how)

    for name in pe_file.PeFile(data).imports():
        add(name, "import")
    for name in dll_texts(data):
        add(name, "text")
    known = system_dlls(folders)
    if known:
        for name in bare_dll_texts(data, known):
            add(name, "bare text")
        # A KnownDLL brings its imports from the system folder; the others search as they were.
        loaded_later = [name for name, how in found.items()
                        if how != "import" and name in known and not known_dlls.is_known(name)]
        for name in sorted(loaded_later):
            for folder in folders:
                path = os.path.join(folder, name)
                if os.path.isfile(path):
                    try:
                        with open(path, "rb") as f:
                            for dependency in pe_file.PeFile(f.read()).imports():
                                add(dependency, f"import of {name}")
                    except (OSError, pe_file.PeError):
                        pass
                    break
    return found


def main(args):
    if not args:
        print(__doc__.strip())
        return 2
    try:
        with open(args[0], "rb") as f:
            found = named_dlls(f.read(), args[1:])
    except (OSError, pe_file.PeError) as error:
        print(f"{args[0]}: {error}", file=sys.stderr)
        return 1
    for name in sorted(found):
        print(f"{name}\t{found[name]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
