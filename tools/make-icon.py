#!/usr/bin/env python3
"""Draws the program icon (a shaded black billiards ball with a white number disc showing an 8)
and writes it as a Windows .ico with several sizes.

Usage: make-icon.py OUTPUT.ico
Pure Python (no imaging library): every pixel is supersampled 4 x 4; sizes up to 64 are stored
as 32-bit bitmaps, 256 as PNG.
"""
import math
import struct
import sys
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
SUB = 4


def ball_colour(u, v):
    """Colour (r, g, b, a) of the point (u, v) in [-1, 1]^2 of the icon, or None outside."""
    d2 = u * u + v * v
    if d2 > 1.0:
        return None
    z = math.sqrt(1.0 - d2)
    # Light from the upper left, in front.
    light = (-0.45, -0.55, 0.70)
    n = math.sqrt(sum(c * c for c in light))
    diffuse = max(0.0, (u * light[0] + v * light[1] + z * light[2]) / n)
    # The number disc sits towards the viewer's upper left on the sphere.
    du, dv = u + 0.12, v + 0.10
    disc = du * du + dv * dv < 0.42 ** 2
    if disc:
        base = (245, 245, 240)
        # The figure 8: two stacked rings.
        for cy, r in ((-0.115, 0.105), (0.105, 0.125)):
            ring = math.hypot(du, dv - cy)
            if abs(ring - r) < 0.045:
                base = (20, 20, 24)
    else:
        base = (28, 30, 46)
    shade = 0.35 + 0.65 * diffuse
    r, g, b = (min(255.0, c * shade) for c in base)
    # Specular highlight.
    hu, hv = u + 0.42, v + 0.48
    shine = math.exp(-(hu * hu + hv * hv) / 0.018)
    r, g, b = (c + (255 - c) * shine * 0.9 for c in (r, g, b))
    return (r, g, b, 255.0)


def render(size):
    """Rows of (r, g, b, a) bytes, top row first."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    u = ((x + (sx + 0.5) / SUB) / size) * 2.0 - 1.0
                    v = ((y + (sy + 0.5) / SUB) / size) * 2.0 - 1.0
                    c = ball_colour(u / 0.96, v / 0.96)
                    if c is not None:
                        for i in range(3):
                            acc[i] += c[i] * c[3] / 255.0
                        acc[3] += c[3]
            n = SUB * SUB
            a = acc[3] / n
            if a > 0:
                rgb = [min(255, int(round(acc[i] / n * 255.0 / a))) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], int(round(a))))
        rows.append(row)
    return rows


def bmp_entry(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # alpha decides; the AND mask stays clear
    return header + pixels + mask


def png_entry(size, rows):
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_entry(size, rows) if size >= 256 else bmp_entry(size, rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory = b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(out + directory + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
