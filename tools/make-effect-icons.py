#!/usr/bin/env python3
"""Draws the effects panel's and the presets' small icons as PNG files.

Plain shapes, drawn with 4x4 supersampling and written with zlib; run it
from the repository root to make app/Effects/icones again.
"""
import math
import os

from pngfile import hex_rgb, inside_polygon, write_png

OUT = os.path.join("app", "Effects", "icones")
SS = 4






def render(path, w, h, shapes):
    """shapes: list of (inside(x, y) -> bool over a unit square, colour)."""
    pixels = [0] * (w * h * 4)
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    u = (x + (sx + 0.5) / SS) / w
                    v = (y + (sy + 0.5) / SS) / h
                    for inside, colour in reversed(shapes):
                        if inside(u, v):
                            r, g, b = hex_rgb(colour)
                            acc[0] += r; acc[1] += g; acc[2] += b; acc[3] += 1
                            break
            n = SS * SS
            a = acc[3] / n
            i = (y * w + x) * 4
            if acc[3]:
                pixels[i:i + 4] = [int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(a * 255)]
    write_png(os.path.join(OUT, path), w, h, pixels)


def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


def ring(cx, cy, r0, r1):
    return lambda u, v: r0 <= math.hypot(u - cx, v - cy) <= r1


def disc(cx, cy, r):
    return ring(cx, cy, 0, r)


def segment(ax, ay, bx, by, width):
    def inside(u, v):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(u - ax - t * dx, v - ay - t * dy) <= width / 2
    return inside


def polygon(points):
    return lambda u, v: inside_polygon(points, u, v)


def union(*parts):
    return lambda u, v: any(p(u, v) for p in parts)


def frame(x0, y0, x1, y1, t):
    return lambda u, v: rect(x0, y0, x1, y1)(u, v) and not rect(x0 + t, y0 + t, x1 - t, y1 - t)(u, v)


GLYPHS = {
    "border": frame(0.15, 0.15, 0.85, 0.85, 0.12),
    "line": union(segment(0.15, 0.85, 0.85, 0.15, 0.12), segment(0.15, 0.5, 0.5, 0.15, 0.1)),
    "color": rect(0.18, 0.18, 0.82, 0.82),
    "special": union(*[disc(0.25 + 0.25 * i, 0.25 + 0.25 * j, 0.09) for i in range(3) for j in range(3)]),
    "snake": union(segment(0.15, 0.7, 0.35, 0.3, 0.11), segment(0.35, 0.3, 0.55, 0.7, 0.11),
                   segment(0.55, 0.7, 0.75, 0.3, 0.11), disc(0.78, 0.28, 0.09)),
    "rotation": union(lambda u, v: ring(0.5, 0.5, 0.26, 0.37)(u, v) and not (u > 0.5 and v < 0.5),
                      polygon([(0.5, 0.02), (0.5, 0.38), (0.72, 0.2)])),
    "structure": union(frame(0.12, 0.12, 0.88, 0.88, 0.08), segment(0.5, 0.12, 0.5, 0.88, 0.08),
                       segment(0.12, 0.5, 0.88, 0.5, 0.08), segment(0.12, 0.12, 0.88, 0.88, 0.07)),
}

for name, glyph in GLYPHS.items():
    render("effects/%s_32x32_off.png" % name, 32, 32, [(glyph, "9a9a9a")])
    render("effects/%s_32x32_on.png" % name, 32, 32, [(glyph, "ffb11b")])

render("checkbox/checkbox_off_v2.png", 40, 40, [(frame(0.1, 0.1, 0.9, 0.9, 0.08), "c4c4c4")])
render("checkbox/checkbox_on_v2.png", 40, 40, [
    (rect(0.1, 0.1, 0.9, 0.9), "ffb11b"),
    (union(segment(0.27, 0.52, 0.43, 0.68, 0.1), segment(0.43, 0.68, 0.74, 0.33, 0.1)), "2a2a2a")])

dots = union(*[disc(x, y, 0.08) for x, y in ((0.3, 0.3), (0.7, 0.3), (0.5, 0.5), (0.3, 0.7), (0.7, 0.7))])
for colour in ("c4c4c4", "ffffff"):
    render("effects/dice_26x26_%s.png" % colour, 26, 26,
           [(frame(0.08, 0.08, 0.92, 0.92, 0.09), colour), (dots, colour)])

bolt = polygon([(0.62, 0.02), (0.12, 0.58), (0.46, 0.58), (0.32, 0.98), (0.88, 0.38), (0.54, 0.38)])
render("effects/lightning_20x28.png", 20, 28, [(bolt, "c4c4c4")])
render("effects/lightning_20x28_hovered.png", 20, 28, [(bolt, "ffb11b")])
render("media/Croix_2x.png", 32, 32, [(union(segment(0.22, 0.22, 0.78, 0.78, 0.12),
                                             segment(0.78, 0.22, 0.22, 0.78, 0.12)), "c4c4c4")])
render("text/edit-icon.png", 32, 32, [(union(segment(0.22, 0.78, 0.74, 0.26, 0.16),
                                             polygon([(0.12, 0.88), (0.16, 0.7), (0.3, 0.84)])), "c4c4c4")])
