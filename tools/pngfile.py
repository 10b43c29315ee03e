"""Writes RGBA pictures as PNG files with the standard library alone: the
icon and picture scripts of tools/ draw their pixels and call this, with
the shape tests they share."""

import math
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


def write_qrc(path, files):
    """The resource file compiling in the files, named relative to it."""
    with open(path, "w") as qrc:
        qrc.write("<RCC>\n    <qresource prefix=\"/\">\n")
        for f in files:
            qrc.write("        <file>%s</file>\n" % f)
        qrc.write("    </qresource>\n</RCC>\n")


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


def png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    write_png(path, width, height, bytes(channel for row in pixels for p in row for channel in p))


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.alpha = [[0.0] * width for _ in range(height)]

    def dot(self, x, y, a=1.0):
        xi, yi = int(round(x)), int(round(y))
        if 0 <= xi < self.w and 0 <= yi < self.h:
            self.alpha[yi][xi] = max(self.alpha[yi][xi], a)

    def line(self, x0, y0, x1, y1, width=1.5):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 4) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            r = width / 2
            for dy in range(-2, 3):
                for dx in range(-2, 3):
                    d = math.hypot(dx, dy)
                    if d <= r + 0.5:
                        self.dot(x + dx, y + dy, 1.0 if d <= r else 0.5)

    def polyline(self, points, width=1.5):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, width)

    def fill_rect(self, x0, y0, x1, y1):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.dot(x, y)

    def fill_polygon(self, points):
        for y in range(self.h):
            for x in range(self.w):
                inside = False
                j = len(points) - 1
                for i in range(len(points)):
                    xi, yi = points[i]
                    xj, yj = points[j]
                    if (yi > y + 0.5) != (yj > y + 0.5) and x + 0.5 < (xj - xi) * (y + 0.5 - yi) / (yj - yi) + xi:
                        inside = not inside
                    j = i
                if inside:
                    self.dot(x, y)

    def circle(self, cx, cy, r, width=1.5):
        for i in range(200):
            a = 2 * math.pi * i / 200
            self.line(cx + r * math.cos(a), cy + r * math.sin(a), cx + r * math.cos(a), cy + r * math.sin(a), width)

    def save(self, path, color):
        r, g, b = int(color[1:3], 16), int(color[3:5], 16), int(color[5:7], 16)
        png(path, self.w, self.h, [[(r, g, b, int(a * 255)) for a in row] for row in self.alpha])
