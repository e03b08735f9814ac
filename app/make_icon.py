#!/usr/bin/env python3
"""Draws sorelune.ico: a white crescent on a rounded teal square.

Run it from this folder to make the icon again: python3 make_icon.py
Each size is drawn on its own with 4x4 supersampling, as 32-bit BGRA: a
bitmap for the sizes Windows XP draws, which reads no other kind; a PNG for
the others, which only a scaled display on Vista and later asks for, and
which keep the exe small.
"""
import math
import struct
import zlib

# Small and big icons at 100, 125, 150 and 200 %.
SIZES = (16, 20, 24, 32, 40, 48, 64)
BITMAP_SIZES = (16, 32, 48)
TEAL = (0x1F, 0x7A, 0x8C)
WHITE = (0xFF, 0xFF, 0xFF)


def coverage(size, x, y):
    """Returns (square, crescent) coverage of one sub-sample, in 0..1 units of the icon."""
    u, v = x / size, y / size
    # Rounded square with a one-pixel-ish margin.
    m, r = 0.04, 0.18
    dx = max(abs(u - 0.5) - (0.5 - m - r), 0.0)
    dy = max(abs(v - 0.5) - (0.5 - m - r), 0.0)
    inside_square = math.hypot(dx, dy) <= r
    # Crescent: a disc minus a shifted disc.
    in_moon = math.hypot(u - 0.5, v - 0.5) <= 0.30
    in_bite = math.hypot(u - 0.62, v - 0.40) <= 0.25
    return inside_square, inside_square and in_moon and not in_bite


def draw(size):
    """Rows of (B, G, R, A) pixels, top row first."""
    rows = []
    n = 4
    for row in range(size):
        pixels = []
        for col in range(size):
            sq = moon = 0
            for sy in range(n):
                for sx in range(n):
                    a, b = coverage(size, col + (sx + 0.5) / n, row + (sy + 0.5) / n)
                    sq += a
                    moon += b
            alpha = sq / (n * n)
            if sq:
                t = moon / sq
                rgb = [round(TEAL[i] * (1 - t) + WHITE[i] * t) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            pixels.append(bytes((rgb[2], rgb[1], rgb[0], round(alpha * 255))))
        rows.append(pixels)
    return rows


def bitmap(size, rows):
    xor = b"".join(b"".join(r) for r in reversed(rows))  # bottom-up, as in a DIB
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + b"".join(bytes((p[2], p[1], p[0], p[3])) for p in r) for r in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    images = [(bitmap if s in BITMAP_SIZES else png)(s, draw(s)) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open("sorelune.ico", "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
