#!/usr/bin/env python3
"""Tests of the release checks' helpers on small made-up inputs: the DLL names found in a
binary's texts (dll-names.py), the executable reader (pe_file.py) and the manifest rule of
check-imports.py. The real binaries are checked by test-check-imports.sh and the planting test."""
import pathlib
import struct
import sys
import types
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import pe_file  # noqa: E402


def load(name, file):
    """A script whose file name has a dash, run as a module of its own (its main does not run)."""
    path = HERE / file
    module = types.ModuleType(name)
    module.__file__ = str(path)
    exec(compile(path.read_text(encoding="utf-8"), str(path), "exec"), module.__dict__)
    return module


dll_names = load("dll_names", "dll-names.py")
check_imports = load("check_imports", "check-imports.py")


def wide(text):
    return text.encode("utf-16-le") + b"\0\0"


def tiny_pe(imports=(), manifest=None):
    """A PE32+ file of one section at RVA 0x1000 holding an import table and a manifest."""
    section = bytearray(0x400)
    directories = [(0, 0)] * 16
    if imports:
        names_at = 20 * (len(imports) + 1)
        for i, name in enumerate(imports):
            struct.pack_into("<IIIII", section, 20 * i, 0, 0, 0, 0x1000 + names_at, 0)
            section[names_at:names_at + len(name) + 1] = name.encode() + b"\0"
            names_at += len(name) + 1
        directories[1] = (0x1000, 20 * (len(imports) + 1))
    if manifest is not None:
        root = 0x200  # type 24 -> name 1 -> language 0 -> data
        struct.pack_into("<IIHHHH", section, root, 0, 0, 0, 0, 0, 1)
        struct.pack_into("<II", section, root + 16, 24, 0x80000000 | 0x18)
        struct.pack_into("<IIHHHH", section, root + 0x18, 0, 0, 0, 0, 0, 1)
        struct.pack_into("<II", section, root + 0x28, 1, 0x80000000 | 0x30)
        struct.pack_into("<IIHHHH", section, root + 0x30, 0, 0, 0, 0, 0, 1)
        struct.pack_into("<II", section, root + 0x40, 0, 0x48)
        struct.pack_into("<IIII", section, root + 0x48, 0x1000 + 0x300, len(manifest), 0, 0)
        section[0x300:0x300 + len(manifest)] = manifest
        directories[2] = (0x1000 + root, 0x100)
    header = bytearray(0x200)
    header[0:2] = b"MZ"
    struct.pack_into("<I", header, 0x3C, 0x40)
    header[0x40:0x44] = b"PE\0\0"
    optional_size = 112 + 16 * 8
    struct.pack_into("<HHIIIHH", header, 0x44, 0x8664, 1, 0, 0, 0, optional_size, 0x22)
    optional = 0x58
    struct.pack_into("<H", header, optional, 0x20B)
    struct.pack_into("<I", header, optional + 108, 16)
    for i, (rva, size) in enumerate(directories):
        struct.pack_into("<II", header, optional + 112 + 8 * i, rva, size)
    table = optional + optional_size
    header[table:table + 8] = b".data\0\0\0"
    struct.pack_into("<IIII", header, table + 8, 0x400, 0x1000, 0x400, 0x200)
    return bytes(header) + bytes(section)


MANIFEST_6 = (b'<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0"><dependency>'
              b'<dependentAssembly><assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" '
              b'version="6.0.0.0"/></dependentAssembly></dependency></assembly>')


class DllTextsTest(unittest.TestCase):
    def test_texts_ending_in_dll(self):
        cases = [
            (b"\0riched32.dll\0", ["riched32.dll"]),
            (b"\0User32.DLL\0", ["User32.DLL"]),
            (b"\0" + wide("shcore.dll"), ["shcore.dll"]),
            (b"\0%s%S.dll\0", []),                 # a format, not a name
            (b"\0" + wide("%s%S.dll"), []),
            (b"\0riched32.dllx\0", []),            # not at the end of the text
            (b"\0abc.dll", []),                    # not NUL-terminated
        ]
        for data, expected in cases:
            self.assertEqual(dll_names.dll_texts(data), expected, data)

    def test_bare_texts_name_dlls_of_the_system_folder(self):
        known = {"uxtheme.dll", "version.dll"}
        data = b"\0UXTHEME\0STATIC\0VERSION\0xVERSION\0\0\0" + wide("uxtheme")
        self.assertEqual(dll_names.bare_dll_texts(data, known), ["UXTHEME.dll", "VERSION.dll", "uxtheme.dll"])
        self.assertEqual(dll_names.bare_dll_texts(data, set()), [])


class PeFileTest(unittest.TestCase):
    def test_imports_and_manifest(self):
        pe = pe_file.PeFile(tiny_pe(["KERNEL32.dll", "WININET.dll"], MANIFEST_6))
        self.assertEqual(pe.imports(), ["KERNEL32.dll", "WININET.dll"])
        self.assertEqual(pe.manifest(), MANIFEST_6)
        hidden = pe_file.PeFile(pe.without_manifest())
        self.assertIsNone(hidden.manifest())
        self.assertEqual(hidden.imports(), ["KERNEL32.dll", "WININET.dll"])

    def test_no_manifest(self):
        pe = pe_file.PeFile(tiny_pe(["KERNEL32.dll"]))
        self.assertIsNone(pe.manifest())
        with self.assertRaises(pe_file.PeError):
            pe.without_manifest()

    def test_malformed_files_are_refused(self):
        good = tiny_pe(["KERNEL32.dll"], MANIFEST_6)
        cases = [b"", b"MZ", b"not an executable" * 8, good[:0x60], good[:0x150]]
        pointing_out = bytearray(good)
        struct.pack_into("<I", pointing_out, 0x3C, 0x7FFFFFF0)  # PE header far outside the file
        cases.append(bytes(pointing_out))
        for data in cases:
            with self.assertRaises(pe_file.PeError, msg=data[:16]):
                pe = pe_file.PeFile(data)
                pe.imports()
                pe.manifest()


class CommonControlsRuleTest(unittest.TestCase):
    def test_manifest_rule(self):
        cases = [
            (MANIFEST_6, True),
            (MANIFEST_6.replace(b'version="6.0.0.0"', b'version="5.82.0.0"'), False),
            (MANIFEST_6.replace(b"<dependency><dependentAssembly>", b"").replace(
                b"</dependentAssembly></dependency>", b""), False),  # its own identity, no dependency
            (b"<assembly", False),                                   # not XML
            (None, False),
        ]
        for manifest, expected in cases:
            self.assertEqual(check_imports.asks_for_common_controls_6(manifest), expected, manifest)


if __name__ == "__main__":
    unittest.main()
