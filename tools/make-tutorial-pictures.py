#!/usr/bin/env python3
"""Draws the tutorial's pictures as PNG files under app/tutorial/icones/tutorial/
and writes app/tutorial/tutorial.qrc, which compiles them in as
":/icones/tutorial/...": the picture of the welcome offer and end screen
(drawn at twice the 200 x 116 pixels it is shown at) and the four arrows that
point at a step's widget (124 x 64 pixels, 64 x 124 upright), in the
highlight's blue. Plain Python: run it again from anywhere after a change."""

import math
import os

from pngfile import hex_rgb, inside_polygon, write_png, write_qrc

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "app", "tutorial")
SS = 3






def over(below, colour, alpha):
    """colour (r, g, b) at alpha over below (r, g, b, a), straight alpha."""
    a = alpha + below[3] * (1 - alpha)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = [(colour[k] * alpha + below[k] * below[3] * (1 - alpha)) / a for k in range(3)]
    return (mix[0], mix[1], mix[2], a)


def render(name, w, h, shade):
    """shade(u, v) -> (r, g, b, a) over the unit square, supersampled."""
    pixels = []
    for y in range(h):
        for x in range(w):
            acc = [0.0] * 4
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shade((x + (sx + 0.5) / SS) / w, (y + (sy + 0.5) / SS) / h)
                    acc[0] += r * a; acc[1] += g * a; acc[2] += b * a; acc[3] += a
            n = SS * SS
            if acc[3] > 0:
                pixels += [int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(acc[3] / n * 255)]
            else:
                pixels += [0, 0, 0, 0]
    write_png(os.path.join(OUT, "icones", "tutorial", name), w, h, pixels)
    return "icones/tutorial/" + name


def segment_distance(ax, ay, bx, by, u, v):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - ax - t * dx, v - ay - t * dy)


# The welcome picture, in a 2:1.16 frame (u across, v down, both 0..1): a
# projector at the lower left throws a beam onto a box whose two faces are
# mapped, one quad of the map outlined with its corner handles.
ASPECT = 232 / 400
FRONT = [(0.52, 0.30), (0.74, 0.38), (0.74, 0.86), (0.52, 0.78)]
SIDE = [(0.74, 0.38), (0.90, 0.30), (0.90, 0.76), (0.74, 0.86)]
TOP = [(0.52, 0.30), (0.68, 0.22), (0.90, 0.30), (0.74, 0.38)]
BEAM = [(0.20, 0.70), (0.52, 0.26), (0.92, 0.28), (0.92, 0.80), (0.20, 0.76)]
LENS = (0.19, 0.73)


def onboarding(u, v):
    # Background: a dark stage, lighter towards the top.
    base = hex_rgb("2c2c2c")
    k = 1.0 - 0.35 * v
    c = (base[0] * k + 8 * (1 - v), base[1] * k + 8 * (1 - v), base[2] * k + 10 * (1 - v), 1.0)
    # The floor line.
    if v > 0.86:
        c = over(c, hex_rgb("1e1e1e"), 1.0)
    # The beam, fading away from the lens.
    if inside_polygon(BEAM, u, v):
        fade = max(0.0, 1.0 - math.hypot(u - LENS[0], (v - LENS[1]) * ASPECT) * 0.9)
        c = over(c, hex_rgb("fff2c8"), 0.08 + 0.18 * fade)
    # The box's faces: the front in the accent orange fading to red, the
    # side in teal stripes, the top left plain.
    if inside_polygon(TOP, u, v):
        c = over(c, hex_rgb("4a4a4a"), 1.0)
    if inside_polygon(FRONT, u, v):
        t = (v - 0.30) / 0.56
        orange, red = hex_rgb("ffb11b"), hex_rgb("e2473a")
        c = over(c, tuple(orange[k] * (1 - t) + red[k] * t for k in range(3)), 1.0)
    if inside_polygon(SIDE, u, v):
        stripe = int((v - (u - 0.74) * 0.5) * 22) % 2
        c = over(c, hex_rgb("1fb5a8") if stripe else hex_rgb("127a72"), 1.0)
    # The mapped quad's outline and its corner handles.
    quad = FRONT
    for (ax, ay), (bx, by) in zip(quad, quad[1:] + quad[:1]):
        if segment_distance(ax, ay * ASPECT, bx, by * ASPECT, u, v * ASPECT) < 0.005:
            c = over(c, hex_rgb("ffffff"), 0.95)
    for (x, y) in quad:
        d = math.hypot(u - x, (v - y) * ASPECT)
        if d < 0.016:
            c = over(c, hex_rgb("0099ff") if d < 0.011 else hex_rgb("ffffff"), 1.0)
    # The projector: a body with a lens.
    if inside_polygon([(0.06, 0.68), (0.18, 0.68), (0.18, 0.80), (0.06, 0.80)], u, v):
        c = over(c, hex_rgb("5a5a5a"), 1.0)
    if inside_polygon([(0.08, 0.80), (0.10, 0.80), (0.10, 0.86), (0.08, 0.86)], u, v) or \
            inside_polygon([(0.14, 0.80), (0.16, 0.80), (0.16, 0.86), (0.14, 0.86)], u, v):
        c = over(c, hex_rgb("3a3a3a"), 1.0)
    d = math.hypot(u - LENS[0], (v - LENS[1]) * ASPECT)
    if d < 0.028:
        c = over(c, hex_rgb("fff2c8") if d < 0.016 else hex_rgb("8a8a8a"), 1.0)
    return c


def arrow_right(u, v):
    """An arrow along the long side pointing to u = 1, with a dark rim so it
    reads on light and dark panels."""
    shape = [(0.04, 0.36), (0.62, 0.36), (0.62, 0.10), (0.96, 0.5), (0.62, 0.90), (0.62, 0.64), (0.04, 0.64)]
    grown = [(0.01, 0.30), (0.58, 0.30), (0.58, 0.0), (1.0, 0.5), (0.58, 1.0), (0.58, 0.70), (0.01, 0.70)]
    c = (0.0, 0.0, 0.0, 0.0)
    if inside_polygon(grown, u, v):
        c = over(c, hex_rgb("0b2a40"), 0.85)
    if inside_polygon(shape, u, v):
        c = over(c, hex_rgb("0099ff"), 1.0)
    return c


ARROWS = {
    "arrow-right.png": (124, 64, lambda u, v: arrow_right(u, v)),
    "arrow-left.png": (124, 64, lambda u, v: arrow_right(1 - u, v)),
    "arrow-down.png": (64, 124, lambda u, v: arrow_right(v, u)),
    "arrow-up.png": (64, 124, lambda u, v: arrow_right(1 - v, u)),
}


def main():
    files = [render("onboarding.png", 400, 232, onboarding)]
    for name, (w, h, shade) in ARROWS.items():
        files.append(render(name, w, h, shade))
    write_qrc(os.path.join(OUT, "tutorial.qrc"), files)


if __name__ == "__main__":
    main()
