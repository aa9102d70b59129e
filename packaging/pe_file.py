"""Just enough of the Windows executable format for the release checks: the imported DLLs and
the manifest resource of a PE file (PE32 or PE32+), and a copy of the file with that manifest hidden (for the planting
test's control case). Malformed files raise PeError; nothing is read outside the file."""
import struct

RT_MANIFEST = 24
IMPORT_DIRECTORY = 1
RESOURCE_DIRECTORY = 2
HIDDEN_TYPE = 0x7F18  # a resource type no loader reads


class PeError(Exception):
    pass


class PeFile:
    def __init__(self, data):
        self.data = bytes(data)
        if self.data[:2] != b"MZ" or len(self.data) < 0x40:
            raise PeError("not an executable (no MZ header)")
        pe = self._u32(0x3C)
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE header")
        sections = self._u16(pe + 6)
        optional_size = self._u16(pe + 20)
        optional = pe + 24
        magic = self._u16(optional)
        if magic == 0x10B:
            directories = optional + 96
        elif magic == 0x20B:
            directories = optional + 112
        else:
            raise PeError(f"unknown optional header magic {magic:#x}")
        count = self._u32(directories - 4)
        self.directories = [
            (self._u32(directories + 8 * i), self._u32(directories + 8 * i + 4)) for i in range(min(count, 16))
        ]
        table = optional + optional_size
        self.sections = []
        for i in range(sections):
            at = table + 40 * i
            virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", self._slice(at + 8, 16))
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer, raw_size))

    def _slice(self, offset, length):
        if offset < 0 or length < 0 or offset + length > len(self.data):
            raise PeError("truncated file")
        return self.data[offset:offset + length]

    def _u16(self, offset):
        return struct.unpack("<H", self._slice(offset, 2))[0]

    def _u32(self, offset):
        return struct.unpack("<I", self._slice(offset, 4))[0]

    def offset_of(self, rva):
        for virtual_address, size, raw_pointer, raw_size in self.sections:
            if virtual_address <= rva < virtual_address + size and rva - virtual_address < raw_size:
                return raw_pointer + rva - virtual_address
        raise PeError(f"address {rva:#x} lies in no section")

    def _string(self, offset, limit=260):
        end = self.data.find(b"\0", offset, offset + limit)
        if offset >= len(self.data) or end < 0:
            raise PeError("unterminated name")
        return self.data[offset:end].decode("latin-1")

    def _directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def imports(self):
        """The DLL names of the import table, in order."""
        names = []
        rva, size = self._directory(IMPORT_DIRECTORY)
        if rva == 0 or size == 0:
            return names
        at = self.offset_of(rva)
        while True:  # 20-byte descriptors, the name's address in the fourth field; 0 ends them
            name = self._u32(at + 12)
            if name == 0:
                return names
            names.append(self._string(self.offset_of(name)))
            at += 20

    def _entries(self, root, directory):
        """(id or None for a named entry, offset of the entry, is a subdirectory, target offset)."""
        named, numbered = struct.unpack("<HH", self._slice(directory + 12, 4))
        for i in range(named + numbered):
            at = directory + 16 + 8 * i
            name, target = struct.unpack("<II", self._slice(at, 8))
            ident = None if name & 0x80000000 else name & 0xFFFF
            yield ident, at, bool(target & 0x80000000), root + (target & 0x7FFFFFFF)

    def _manifest_type_entry(self):
        rva, size = self._directory(RESOURCE_DIRECTORY)
        if rva == 0 or size == 0:
            return None
        root = self.offset_of(rva)
        for ident, at, is_directory, target in self._entries(root, root):
            if ident == RT_MANIFEST and is_directory:
                return root, at, target
        return None

    def manifest(self):
        """The first manifest resource's bytes, or None."""
        found = self._manifest_type_entry()
        if found is None:
            return None
        root, _, directory = found
        entries = list(self._entries(root, directory))  # name level
        if not entries or not entries[0][2]:
            return None
        entries = list(self._entries(root, entries[0][3]))  # language level
        if not entries or entries[0][2]:
            return None
        data_rva, data_size = struct.unpack("<II", self._slice(entries[0][3], 8))
        return self._slice(self.offset_of(data_rva), data_size)

    def without_manifest(self):
        """A copy whose manifest resource carries another type number, so no loader sees it."""
        found = self._manifest_type_entry()
        if found is None:
            raise PeError("no manifest resource")
        copy = bytearray(self.data)
        struct.pack_into("<I", copy, found[1], HIDDEN_TYPE)
        return bytes(copy)
