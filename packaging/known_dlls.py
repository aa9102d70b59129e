"""The DLLs that Windows never looks for in a program's folder: those on its KnownDLLs list in
every system the program runs on (Windows 7 to 11; the list of 7 had wininet.dll, later ones
dropped it, and shcore.dll only came with 8.1). ntdll.dll, and kernelbase.dll with kernel32.dll,
are in every process before any of its own code runs. Any other DLL is looked for beside the program first, unless the program asks for
the system folder (shared by check-imports.py and the planting test)."""

KNOWN_DLLS = frozenset({
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "difxapi.dll", "gdi32.dll", "imagehlp.dll",
    "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll",
    "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
    "ntdll.dll", "kernelbase.dll",
})

# Imported statically, comctl32.dll comes from the side-by-side store when the program's manifest
# asks for version 6 of the common controls; without that it is searched like any other DLL.
COMMON_CONTROLS = "comctl32.dll"


def is_known(name):
    return name.lower() in KNOWN_DLLS
