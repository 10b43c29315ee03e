"""Writes RGBA pictures as PNG files with the standard library alone: the
icon and picture scripts of tools/ draw their pixels and call this, with
the shape tests they share."""

import os
import struct
import zlib


def write_png(path, width, height, pixels):
    """pixels: a flat sequence of r, g, b, a bytes, row by row."""
    stride = width * 4
    raw = b"".join(b"\x00" + bytes(pixels[y * stride:(y + 1) * stride]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def hex_rgb(text):
    """"RRGGBB" as an (r, g, b) tuple."""
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def inside_polygon(points, u, v):
    """Whether (u, v) is inside the polygon of (x, y) points (even-odd rule)."""
    odd = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
            odd = not odd
        j = i
    return odd
