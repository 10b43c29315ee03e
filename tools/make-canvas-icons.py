#!/usr/bin/env python3
"""Draws the canvas's own icons (the shapes and zoom bar, the background
settings, the mouse cursors of drawing, rotating and scaling) as PNG files
under app/Canevas/icones/ and writes the resource file that compiles them in
as ":/icones/...". Plain Python: run it again after changing a shape."""

import math
import os

from pngfile import Canvas, png, write_qrc

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "app", "Canevas")


def shapes_count():
    """Two overlapping squares: the shapes of the map."""
    c = Canvas(32, 32)
    c.polyline([(5, 10), (21, 10), (21, 26), (5, 26), (5, 10)], 2.0)
    c.polyline([(11, 10), (11, 5), (27, 5), (27, 21), (21, 21)], 2.0)
    return c


def selected_count():
    """A square with a handle at each corner: the selected shapes."""
    c = Canvas(32, 32)
    c.polyline([(8, 8), (24, 8), (24, 24), (8, 24), (8, 8)], 2.0)
    for x, y in ((8, 8), (24, 8), (24, 24), (8, 24)):
        c.fill_rect(x - 3, y - 3, x + 4, y + 4)
    return c


def magnifier(sign):
    c = Canvas(32, 32)
    c.circle(13, 13, 8, 2.5)
    c.line(19, 19, 27, 27, 3.5)
    c.line(9, 13, 17, 13, 2.0)
    if sign == "+":
        c.line(13, 9, 13, 17, 2.0)
    return c


def fit_view():
    """Four corner brackets around the view."""
    c = Canvas(32, 32)
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        x, y = 16 - sx * 11, 16 - sy * 11
        c.polyline([(x, y + sy * 7), (x, y), (x + sx * 7, y)], 2.5)
    return c


def cross_arrows():
    """Arrows to the four sides: moving the work area."""
    c = Canvas(32, 32)
    c.line(16, 5, 16, 27, 2.0)
    c.line(5, 16, 27, 16, 2.0)
    for tip, a, b in (((16, 3), (11, 8), (21, 8)), ((16, 29), (11, 24), (21, 24)), ((3, 16), (8, 11), (8, 21)),
                      ((29, 16), (24, 11), (24, 21))):
        c.fill_polygon([tip, a, b])
    return c


def cross_x():
    c = Canvas(32, 32)
    c.line(9, 9, 23, 23, 2.5)
    c.line(23, 9, 9, 23, 2.5)
    return c


def link():
    """Two chain links: width and height kept together."""
    c = Canvas(32, 32)
    for cx, cy in ((12, 20), (20, 12)):
        pts = []
        for i in range(41):
            a = 2 * math.pi * i / 40
            # A stadium along the diagonal: a rounded link.
            u, v = 7 * math.cos(a), 3.5 * math.sin(a)
            pts.append((cx + (u - v) / math.sqrt(2), cy - (u + v) / math.sqrt(2)))
        c.polyline(pts, 2.0)
    return c


def draw_cursor():
    """An arrow pointing at its hot spot, the top-left pixel, with a plus."""
    c = Canvas(32, 32)
    c.fill_polygon([(0, 0), (0, 17), (4.5, 13), (8, 20), (10.5, 19), (7, 12), (12.5, 12)])
    c.line(21, 15, 21, 27, 2.0)
    c.line(15, 21, 27, 21, 2.0)
    return c


def rotate_cursor():
    """Three quarters of a circle around the hot spot, ending in an arrow head."""
    c = Canvas(32, 32)
    c.polyline([(16 + 9 * math.cos(math.radians(a)), 16 - 9 * math.sin(math.radians(a))) for a in range(90, 355, 5)],
               2.5)
    c.fill_polygon([(19.5, 18), (30.5, 18), (25, 11)])
    return c


def scale_cursor():
    """A diagonal double arrow through the hot spot."""
    c = Canvas(32, 32)
    c.line(9, 9, 23, 23, 2.5)
    c.fill_polygon([(4, 4), (14, 5), (5, 14)])
    c.fill_polygon([(28, 28), (18, 27), (27, 18)])
    return c


def save_cursor(shape, path):
    """White on a dark outline, so the cursor shows on any picture."""
    outline = [[0.0] * shape.w for _ in range(shape.h)]
    for y in range(shape.h):
        for x in range(shape.w):
            near = [shape.alpha[j][i] for j in range(max(0, y - 1), min(shape.h, y + 2))
                    for i in range(max(0, x - 1), min(shape.w, x + 2))]
            outline[y][x] = max(near)
    pixels = []
    for y in range(shape.h):
        row = []
        for x in range(shape.w):
            a, o = shape.alpha[y][x], outline[y][x]
            level = int(round(255 * a))
            row.append((level, level, level, int(round(255 * max(a, o)))))
        pixels.append(row)
    png(path, shape.w, shape.h, pixels)


def main():
    files = []

    def save(canvas, relative, color):
        canvas.save(os.path.join(OUT, relative), color)
        files.append(relative)

    save(shapes_count(), "icones/shapes_symbol/nbShapes_a2a2a2_32x32.png", "#a2a2a2")
    save(selected_count(), "icones/shapes_symbol/nbSelectedShapes_e2b436_32x32.png", "#e2b436")
    for color in ("a2a2a2", "cccccc"):
        save(magnifier("-"), "icones/zoom/zoom_minus_%s_32x32.png" % color, "#" + color)
        save(magnifier("+"), "icones/zoom/zoom_plus_%s_32x32.png" % color, "#" + color)
        save(fit_view(), "icones/zoom/fitview_%s_32x32.png" % color, "#" + color)
    for color in ("a2a2a2", "232323"):
        save(cross_arrows(), "icones/arrows/cross_arrows_plus_%s_32x32_v2.png" % color, "#" + color)
    for color in ("bbbbbb", "ffffff"):
        save(cross_x(), "icones/cross/cross_x_%s_32x32.png" % color, "#" + color)
    for color in ("232323", "A2A2A2"):
        save(link(), "icones/locks/link_%s_32x32.png" % color, "#" + color)
    for draw, name in ((draw_cursor, "draw_cursor_32x32_v3"), (rotate_cursor, "rotate_cursor_32x32"),
                       (scale_cursor, "scale_cursor_32x32")):
        relative = "icones/cursors/%s.png" % name
        save_cursor(draw(), os.path.join(OUT, relative))
        files.append(relative)

    write_qrc(os.path.join(OUT, "canvasicons.qrc"), files)


if __name__ == "__main__":
    main()
