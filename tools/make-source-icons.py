#!/usr/bin/env python3
"""Draws the pictures of the sources panel (the grey kind icons a tile shows
for a camera, Spout, NDI, DeckLink, text or shader source and for a missing
media, the settings gear, the attach target and the playlist's transport
buttons) as PNG files under app/Interface/ov_mediapanel/icones/ and writes
the resource file that compiles them in as ":/icones/...". Plain Python: run
it again after changing a shape."""

import math
import os

from pngfile import Canvas, write_qrc

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "app", "Interface", "ov_mediapanel")

GREY = "#8c8c8c"


def frame(c, x0, y0, x1, y1, width=3.0):
    c.polyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], width)


def camera():
    c = Canvas(128, 128)
    frame(c, 20, 42, 92, 92, 5)
    c.fill_polygon([(92, 58), (112, 46), (112, 88), (92, 76)])
    c.circle(56, 67, 14, 5)
    c.fill_rect(30, 34, 48, 42)
    return c


def spout():
    # Two pictures, one passing its picture to the other.
    c = Canvas(128, 128)
    frame(c, 14, 30, 66, 70, 5)
    frame(c, 62, 58, 114, 98, 5)
    c.line(40, 78, 40, 94, 5)
    c.line(40, 94, 52, 94, 5)
    c.fill_polygon([(50, 86), (60, 94), (50, 102)])
    return c


def letters(c, text, x, y, h, width=6.0):
    """Block capitals N, D, I, K, L, C, E made of strokes; answers the end x."""
    w = h * 0.62
    for ch in text:
        if ch == "N":
            c.polyline([(x, y + h), (x, y), (x + w, y + h), (x + w, y)], width)
        elif ch == "D":
            pts = [(x, y), (x + w * 0.5, y)]
            for i in range(13):
                a = -math.pi / 2 + math.pi * i / 12
                pts.append((x + w * 0.5 + w * 0.5 * math.cos(a), y + h / 2 + h / 2 * math.sin(a)))
            pts += [(x, y + h), (x, y)]
            c.polyline(pts, width)
        elif ch == "I":
            c.line(x + w * 0.25, y, x + w * 0.25, y + h, width)
            w = w * 0.5
        x += w + h * 0.22
    return x


def ndi():
    c = Canvas(128, 128)
    letters(c, "NDI", 24, 44, 40)
    # The signal's waves above the letters.
    for r in (10, 18):
        pts = [(98 + r * math.cos(a / 10), 40 - r * math.sin(a / 10)) for a in range(3, 13)]
        c.polyline(pts, 4)
    return c


def decklink():
    # A capture card: its board, its edge connector and two sockets.
    c = Canvas(128, 128)
    frame(c, 16, 40, 112, 84, 5)
    for x in range(30, 100, 10):
        c.line(x, 84, x, 94, 4)
    c.circle(88, 62, 8, 4)
    c.circle(64, 62, 8, 4)
    c.fill_rect(24, 54, 44, 70)
    return c


def text_icon():
    c = Canvas(128, 128)
    c.line(30, 30, 98, 30, 10)
    c.line(64, 30, 64, 100, 10)
    c.line(48, 100, 80, 100, 6)
    return c


def shader():
    # A picture made of waves: what a generative shader draws.
    c = Canvas(128, 128)
    frame(c, 14, 24, 114, 104, 5)
    for k, amp in ((0, 10), (1, 7), (2, 4)):
        y0 = 48 + k * 20
        c.polyline([(20 + i, y0 + amp * math.sin((i + k * 9) / 9.0)) for i in range(0, 89, 2)], 4)
    return c


def missing():
    # A picture torn across, with a cross: the file is not there.
    c = Canvas(112, 72)
    frame(c, 20, 8, 92, 64, 3)
    c.polyline([(20, 36), (40, 30), (52, 40), (68, 28), (92, 34)], 3)
    c.line(46, 20, 66, 52, 5)
    c.line(66, 20, 46, 52, 5)
    return c


def gear():
    c = Canvas(32, 32)
    pts = []
    teeth = 8
    for i in range(teeth * 4 + 1):
        a = 2 * math.pi * i / (teeth * 4)
        r = 13 if (i % 4) in (1, 2) else 10
        pts.append((16 + r * math.cos(a), 16 + r * math.sin(a)))
    c.fill_polygon(pts)
    hole = Canvas(32, 32)
    hole.fill_polygon([(16 + 4.5 * math.cos(2 * math.pi * i / 24), 16 + 4.5 * math.sin(2 * math.pi * i / 24))
                       for i in range(24)])
    for y in range(32):
        for x in range(32):
            c.alpha[y][x] = max(0.0, c.alpha[y][x] - hole.alpha[y][x])
    return c


def target(size, filled):
    c = Canvas(size, size)
    m = size / 2
    c.circle(m, m, size * 0.34, size / 14)
    c.circle(m, m, size * 0.16, size / 14)
    for a, b in ((0, 0.12), (0.88, 1.0)):
        c.line(size * a, m, size * b, m, size / 16)
        c.line(m, size * a, m, size * b, size / 16)
    if filled:
        c.fill_polygon([(m + size * 0.08 * math.cos(2 * math.pi * i / 16),
                         m + size * 0.08 * math.sin(2 * math.pi * i / 16)) for i in range(16)])
    return c


def playback(kind):
    c = Canvas(32, 32)
    if kind == "next":
        c.fill_polygon([(8, 8), (20, 16), (8, 24)])
        c.fill_rect(21, 8, 24, 24)
    elif kind == "previous":
        c.fill_polygon([(24, 8), (12, 16), (24, 24)])
        c.fill_rect(8, 8, 11, 24)
    else:
        c.fill_polygon([(16, 8), (6, 16), (16, 24)])
        c.fill_polygon([(26, 8), (16, 16), (26, 24)])
    return c


def main():
    files = []

    def save(canvas, relative, color):
        canvas.save(os.path.join(OUT, relative), color)
        files.append(relative)

    save(camera(), "icones/media/Livecam_grey_128x128.png", GREY)
    save(spout(), "icones/media/Spout_grey_128x128.png", GREY)
    save(ndi(), "icones/media/NDI_grey_128x128.png", GREY)
    save(decklink(), "icones/media/Decklink_grey_128x128.png", GREY)
    save(text_icon(), "icones/media/text_gris.png", GREY)
    save(shader(), "icones/media/Shader_grey_128x128.png", GREY)
    save(missing(), "icones/media/missing_media_112x72.png", "#b05050")
    save(gear(), "icones/audio/settings-32x32.png", "#d8d8d8")
    save(gear(), "icones/audio/settings-off-32x32.png", "#232323")
    save(target(36, False), "icones/targets/targetbutton_off_36x36.png", "#d8d8d8")
    save(target(36, True), "icones/targets/targetbutton_on_36x36.png", "#ffb11b")
    save(target(32, False), "icones/targets/target_lightgray_32x32.png", "#d8d8d8")
    save(target(32, True), "icones/targets/target_darkgray_32x32.png", "#232323")
    for kind in ("next", "previous", "rewind"):
        shape = playback(kind)
        save(shape, "icones/playback/%s_lightgray_32x32_v1.png" % kind, "#d8d8d8")
        save(shape, "icones/playback/%s_lightgray_50p_32x32.png" % kind, "#6c6c6c")
        save(shape, "icones/playback/%s_darkgray_32x32_v1.png" % kind, "#232323")
    write_qrc(os.path.join(OUT, "sourceicons.qrc"), files)


if __name__ == "__main__":
    main()
