#!/usr/bin/env python3
"""Draws the small icons of the parameter editors (LFO shapes, the speed and
tempo switch, fold and drop-down arrows, check boxes, the effect mode
buttons) as PNG files under
app/Interface/ov_widgets/icones/ and writes the resource file that compiles
them in as ":/icones/...". Plain Python: run it again after changing a shape."""

import math
import os

from pngfile import Canvas, png, write_qrc

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "app", "Interface", "ov_widgets")


def lfo_shape(name):
    c = Canvas(38, 18)
    top, bottom, left, right = 3, 14, 3, 34
    span = right - left
    if name == "fixed":
        c.line(left, 9, right, 9)
    elif name == "sine":
        c.polyline([(left + i, 8.5 - 5.5 * math.sin(2 * math.pi * i / span)) for i in range(span + 1)])
    elif name == "triangle":
        c.polyline([(left, bottom), (left + span / 2, top), (right, bottom)])
    elif name == "trapezoid":
        c.polyline([(left, bottom), (left + 8, top), (right - 8, top), (right, bottom)])
    elif name == "square":
        c.polyline([(left, bottom), (left, top), (left + span / 2, top), (left + span / 2, bottom), (right, bottom),
                    (right, top)])
    elif name == "sawup":
        c.polyline([(left, bottom), (left + span / 2, top), (left + span / 2, bottom), (right, top)])
    elif name == "sawdown":
        c.polyline([(left, top), (left + span / 2, bottom), (left + span / 2, top), (right, bottom)])
    elif name == "noise":
        ys = [12, 5, 10, 4, 13, 7, 11, 3, 9, 14, 6, 10]
        c.polyline([(left + i * span / (len(ys) - 1), y) for i, y in enumerate(ys)])
    else:
        # The audio bands: bars, the band's own ones tall.
        heights = {"bass": [10, 8, 4, 3, 2, 2], "mid": [3, 5, 10, 9, 4, 2], "high": [2, 2, 3, 5, 9, 11]}[name]
        for i, h in enumerate(heights):
            x = left + 2 + i * 5
            c.fill_rect(x, bottom + 1 - h, x + 3, bottom + 1)
    return c


def bpm_icon():
    c = Canvas(22, 22)
    # A beamed pair of notes.
    c.fill_polygon([(4, 15), (8, 14), (9, 17), (5, 18)])
    c.fill_polygon([(13, 13), (17, 12), (18, 15), (14, 16)])
    c.line(8.5, 15.5, 8.5, 5, 1.6)
    c.line(17.5, 13.5, 17.5, 3, 1.6)
    c.line(8.5, 5, 17.5, 3, 2.5)
    return c


def clock_icon():
    c = Canvas(22, 22)
    c.circle(11, 11, 8, 1.6)
    c.line(11, 11, 11, 6, 1.6)
    c.line(11, 11, 15, 13, 1.6)
    return c


def arrow(direction):
    c = Canvas(32, 32)
    if direction == 0:
        c.fill_polygon([(12, 9), (22, 16), (12, 23)])
    else:
        c.fill_polygon([(9, 12), (23, 12), (16, 22)])
    return c


def down():
    c = Canvas(8, 4)
    c.fill_polygon([(0, 0), (8, 0), (4, 4)])
    return c


def checkbox(checked):
    c = Canvas(14, 14)
    c.polyline([(0.5, 0.5), (13.5, 0.5), (13.5, 13.5), (0.5, 13.5), (0.5, 0.5)], 1.0)
    if checked:
        c.polyline([(3, 7), (6, 10), (11, 3.5)], 2.0)
    return c


def direction_arrow(left):
    c = Canvas(22, 22)
    if left:
        c.fill_polygon([(14, 5), (6, 11), (14, 17)])
    else:
        c.fill_polygon([(8, 5), (16, 11), (8, 17)])
    return c


def big_checkbox(checked):
    c = Canvas(32, 32)
    c.polyline([(4, 4), (28, 4), (28, 28), (4, 28), (4, 4)], 2.0)
    if checked:
        c.polyline([(9, 16), (14, 21), (23, 10)], 3.0)
    return c


def plus():
    c = Canvas(32, 32)
    c.line(16, 7, 16, 25, 3.0)
    c.line(7, 16, 25, 16, 3.0)
    return c


def cross():
    c = Canvas(24, 24)
    c.line(7, 7, 17, 17, 2.0)
    c.line(17, 7, 7, 17, 2.0)
    return c


def checkerboard(path, cell=4, light=(204, 204, 204, 255), dark=(153, 153, 153, 255)):
    """A tile of two squares a side: behind colour swatches light and dark
    grey squares of 4 pixels; behind a transparent player, white and light
    grey of 8."""
    size = 2 * cell
    png(path, size, size, [[light if (x // cell + y // cell) % 2 == 0 else dark for x in range(size)]
                           for y in range(size)])


def move_arrow(forward):
    """The context menu's move forward and backward: a chevron."""
    c = Canvas(32, 32)
    if forward:
        c.polyline([(12, 8), (20, 16), (12, 24)], 3.0)
    else:
        c.polyline([(20, 8), (12, 16), (20, 24)], 3.0)
    return c


def display_mode(clipped):
    """A player's display mode: the group's frame, with the face it is clipped to."""
    c = Canvas(32, 32)
    c.polyline([(5, 5), (27, 5), (27, 27), (5, 27), (5, 5)], 2.0)
    if clipped:
        c.fill_polygon([(16, 8), (23, 12), (23, 20), (16, 24), (9, 20), (9, 12)])
    return c


def shade(c, alpha):
    """Fills the canvas where alpha(x, y) (0..1 over the unit square) is positive."""
    for y in range(4, 28):
        for x in range(4, 28):
            a = alpha((x - 4 + 0.5) / 24, (y - 4 + 0.5) / 24)
            if a > 0:
                c.alpha[y][x] = max(c.alpha[y][x], min(1.0, a))


def square_outline(c, x0=6, y0=6, x1=26, y1=26, width=2.0):
    c.polyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], width)


def effect_glyph(stem):
    """The effect mode buttons' pictures, 32 x 32."""
    c = Canvas(32, 32)
    kind = stem.split("_")[-1]
    if kind == "plain":
        c.fill_rect(6, 6, 26, 26)
    elif kind == "gradientLinear":
        shade(c, lambda u, v: 0.15 + 0.85 * u)
    elif kind == "gradientRadial":
        shade(c, lambda u, v: 1.0 - min(1.0, 2 * math.hypot(u - 0.5, v - 0.5)) * 0.85)
    elif kind == "gradientAngular":
        shade(c, lambda u, v: 0.15 + 0.85 * ((math.atan2(v - 0.5, u - 0.5) + math.pi) / (2 * math.pi)))
    elif kind == "gradientDiamond":
        shade(c, lambda u, v: 1.0 - min(1.0, abs(u - 0.5) + abs(v - 0.5)) * 0.85)
    elif kind == "random":
        levels = [1.0, 0.35, 0.7, 0.5, 0.85, 0.25, 0.6, 0.95, 0.4]
        shade(c, lambda u, v: levels[min(2, int(u * 3)) + 3 * min(2, int(v * 3))])
    elif kind == "inside":
        for r in (10, 6, 2):
            square_outline(c, 16 - r, 16 - r, 16 + r, 16 + r, 1.6)
    elif kind == "outside":
        square_outline(c, 11, 11, 21, 21, 1.6)
        for a in range(8):
            t = a * math.pi / 4
            c.line(16 + 9 * math.cos(t), 16 + 9 * math.sin(t), 16 + 13 * math.cos(t), 16 + 13 * math.sin(t), 1.6)
    elif kind == "corner":
        for x, y, dx, dy in ((5, 5, 1, 1), (27, 5, -1, 1), (5, 27, 1, -1), (27, 27, -1, -1)):
            c.polyline([(x + 8 * dx, y), (x, y), (x, y + 8 * dy)], 2.0)
    elif kind in ("swipeSolo", "swipeGlobal"):
        if kind == "swipeSolo":
            square_outline(c, 5, 8, 27, 24, 1.6)
        else:
            square_outline(c, 3, 10, 14, 22, 1.6)
            square_outline(c, 18, 10, 29, 22, 1.6)
        c.line(8, 16, 22, 16, 2.0)
        c.fill_polygon([(20, 12), (25, 16), (20, 20)])
    elif kind == "stairs":
        c.polyline([(5, 27), (5, 21), (11, 21), (11, 15), (17, 15), (17, 9), (23, 9), (23, 4), (27, 4)], 2.0)
    elif kind == "hypnotic":
        c.polyline([(16 + (i / 10) * math.cos(i / 6), 16 + (i / 10) * math.sin(i / 6)) for i in range(0, 121)], 1.6)
    elif kind == "stripes":
        shade(c, lambda u, v: 1.0 if int((u + v) * 4) % 2 == 0 else 0.0)
    elif kind == "doubleStripes":
        shade(c, lambda u, v: 1.0 if int((u + v) * 4) % 2 == 0 or int((u - v + 1) * 4) % 2 == 0 else 0.0)
    elif kind == "mosaic":
        shade(c, lambda u, v: 1.0 if (u * 4) % 1 < 0.75 and (v * 4) % 1 < 0.75 else 0.0)
    elif kind == "basic":
        square_outline(c)
    elif kind == "blinking":
        for x0, y0, x1, y1 in ((6, 6, 13, 6), (19, 6, 26, 6), (26, 6, 26, 13), (26, 19, 26, 26), (26, 26, 19, 26),
                               (13, 26, 6, 26), (6, 26, 6, 19), (6, 13, 6, 6)):
            c.line(x0, y0, x1, y1, 2.0)
    elif kind == "half":
        square_outline(c, width=0.6)
        c.line(6, 6, 26, 6, 2.4)
        c.line(6, 26, 26, 26, 2.4)
    elif kind == "quarter":
        square_outline(c, width=0.6)
        c.line(6, 6, 26, 6, 2.4)
    elif kind == "normal":
        c.line(5, 16, 24, 16, 2.0)
        c.fill_polygon([(22, 11), (28, 16), (22, 21)])
    elif kind == "boomerang":
        c.line(6, 12, 24, 12, 1.8)
        c.fill_polygon([(22, 8), (27, 12), (22, 16)])
        c.line(8, 21, 26, 21, 1.8)
        c.fill_polygon([(10, 17), (5, 21), (10, 25)])
    elif kind == "yoyo":
        c.polyline([(6 + i, 16 - 8 * math.sin(math.pi * i / 20)) for i in range(21)], 1.8)
        c.fill_polygon([(3, 17), (9, 17), (6, 12)])
        c.fill_polygon([(23, 17), (29, 17), (26, 12)])
    elif kind == "radialGlow":
        for r in (3, 7, 11):
            c.circle(16, 16, r, 1.4)
    elif kind == "wireFrame":
        pts = [(5, 26), (16, 5), (27, 26), (16, 19)]
        for a, b in ((0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3)):
            c.line(pts[a][0], pts[a][1], pts[b][0], pts[b][1], 1.4)
    elif kind == "roundTrip":
        c.polyline([(16 + 10 * math.cos(t / 20), 16 + 10 * math.sin(t / 20)) for t in range(0, 110)], 1.8)
        c.fill_polygon([(26, 12), (22, 17), (30, 17)])
    elif kind == "strokes":
        for y in (9, 16, 23):
            c.line(6, y + 3, 26, y - 3, 2.0)
    elif kind == "origami":
        c.polyline([(5, 26), (16, 5), (27, 26), (5, 26)], 1.6)
        c.fill_polygon([(16, 5), (27, 26), (16, 20)])
    elif kind == "elastic":
        for y in (9, 16, 23):
            c.polyline([(5 + i, y + 3 * math.sin(i / 3.0)) for i in range(23)], 1.6)
    else:
        raise ValueError(stem)
    return c


def smiley(level):
    """Level 1 (sad) to 5 (happy), 40 x 40: drawn at twice its 20-pixel size."""
    c = Canvas(40, 40)
    c.circle(20, 20, 17, 2.5)
    c.fill_rect(13, 13, 17, 18)
    c.fill_rect(23, 13, 27, 18)
    # The happier, the more the middle of the mouth drops below its corners.
    bend = (level - 3) * 3.0
    c.polyline([(11 + i, 27 + bend * (1 - ((i - 9) / 9.0) ** 2) - bend / 2) for i in range(19)], 2.5)
    return c


def dock_icon(name):
    """The right dock's panel buttons and the tool bar's, 78 x 68 (shown at
    half size)."""
    c = Canvas(78, 68)
    if name == "groupeffects":
        # A group of faces and a spark over it.
        c.polyline([(14, 28), (40, 28), (40, 54), (14, 54), (14, 28)], 3.5)
        c.polyline([(26, 18), (50, 18), (50, 28)], 3.5)
        c.fill_polygon([(58, 12), (61, 22), (71, 25), (61, 28), (58, 38), (55, 28), (45, 25), (55, 22)])
    elif name == "sources":
        # A strip of film with its perforations.
        c.polyline([(12, 14), (66, 14), (66, 54), (12, 54), (12, 14)], 3.5)
        for x in range(18, 64, 10):
            c.fill_rect(x, 18, x + 5, 23)
            c.fill_rect(x, 45, x + 5, 50)
        c.fill_polygon([(33, 27), (47, 34), (33, 41)])
    elif name == "proj":
        # A projector casting its light to the right.
        c.polyline([(10, 24), (40, 24), (40, 48), (10, 48), (10, 24)], 3.5)
        c.circle(31, 36, 6, 3.0)
        c.fill_rect(15, 29, 22, 33)
        c.polyline([(44, 30), (68, 16)], 3.0)
        c.polyline([(44, 42), (68, 56)], 3.0)
        c.polyline([(68, 16), (68, 56)], 3.0)
    elif name == "controls":
        # Three faders of a controller at different heights.
        for x, knob in ((22, 40), (39, 24), (56, 34)):
            c.line(x, 14, x, 54, 2.5)
            c.fill_rect(x - 7, knob - 3, x + 8, knob + 4)
    elif name == "masterShaders":
        # Three lights mixing over the whole output.
        for cx, cy in ((31, 27), (47, 27), (39, 41)):
            c.circle(cx, cy, 12, 3.0)
    else:
        raise ValueError(name)
    return c


# Each button's picture: the file name's stem before and after the state.
DOCK_ICONS = (
    ("groupeffects", "icones/effects/groupeffects_78x68.png", "icones/effects/groupeffects_78x68_on.png"),
    ("sources", "icones/effects_categories/sources_78x68_v4.png", "icones/effects_categories/sources_on_78x68_v4.png"),
    ("masterShaders", "icones/effects_categories/masterShaders_78x68.png",
     "icones/effects_categories/masterShaders_on_78x68.png"),
    # The tool bar's Output Setup toggle and Controls button.
    ("proj", "icones/projection/proj_78x68_v2.png", "icones/projection/proj_on_78x68_v2.png"),
    ("controls", "icones/controllers/controls_78x68_v2.png", "icones/controllers/controls_on_78x68_v2.png"),
)


def fold_arrow(unfold):
    """The sources panel's widen and narrow button, 12 x 12: the panel opens
    to the left."""
    c = Canvas(12, 12)
    if unfold:
        c.fill_polygon([(9, 1), (2, 6), (9, 11)])
    else:
        c.fill_polygon([(3, 1), (10, 6), (3, 11)])
    return c


def return_arrow():
    """The playlist page's way back to the sources, 32 x 32: an arrow that
    turns back to the left."""
    c = Canvas(32, 32)
    c.polyline([(26, 6), (26, 18), (10, 18)], 3.0)
    c.fill_polygon([(4, 18), (12, 11), (12, 25)])
    return c


EFFECT_STEMS = (
    "filling_color_plain", "filling_color_gradientLinear", "filling_color_gradientRadial",
    "filling_color_gradientAngular", "filling_color_gradientDiamond", "filling_color_random",
    "filling_special_inside", "filling_special_outside", "filling_special_corner", "filling_special_swipeSolo",
    "filling_special_swipeGlobal", "filling_special_stairs", "filling_special_hypnotic", "filling_special_stripes",
    "filling_special_doubleStripes", "filling_special_mosaic",
    "outline_border_basic", "outline_border_blinking", "outline_border_half", "outline_border_quarter",
    "outline_line_normal", "outline_line_boomerang", "outline_line_yoyo",
    "transformation_structure_radialGlow", "transformation_structure_wireFrame", "transformation_structure_roundTrip",
    "transformation_structure_strokes", "transformation_structure_origami", "transformation_structure_elastic",
)
# Unchecked, hovered, checked while the effect is off, checked while it is on.
EFFECT_STATES = (("off", "#808080"), ("hover", "#cccccc"), ("selected", "#f0f0f0"), ("on", "#ffb11b"))


def main():
    files = []

    def save(canvas, relative, color):
        canvas.save(os.path.join(OUT, relative), color)
        files.append(relative)

    for name in ("fixed", "sine", "triangle", "trapezoid", "square", "sawup", "sawdown", "noise", "bass", "mid",
                 "high"):
        shape = lfo_shape(name)
        save(shape, "icones/lfos/%s_e6e6e6_38x18.png" % name, "#e6e6e6")
        save(shape, "icones/lfos/%s_232323_38x18.png" % name, "#232323")
    for stem, draw in (("bpm", bpm_icon), ("clock", clock_icon)):
        icon = draw()
        save(icon, "icones/time-tempo/%s_off.png" % stem, "#808080")
        save(icon, "icones/time-tempo/%s_on.png" % stem, "#232323")
    save(arrow(0), "icones/arrows/arrow0_32x32.png", "#cccccc")
    save(arrow(90), "icones/arrows/arrow90_32x32.png", "#cccccc")
    save(down(), "icones/arrows/down.png", "#e6e6e6")
    save(down(), "icones/arrows/down_disabled.png", "#606060")
    save(checkbox(False), "icones/checkbox/checkbox_unchecked.png", "#cccccc")
    save(checkbox(True), "icones/checkbox/checkbox_checked.png", "#ffb11b")
    save(big_checkbox(False), "icones/checkbox/checkbox_off_32x32.png", "#cccccc")
    save(big_checkbox(True), "icones/checkbox/checkbox_on_32x32.png", "#ffb11b")
    for side in ("left", "right"):
        save(direction_arrow(side == "left"), "icones/direction/%s_off.png" % side, "#808080")
        save(direction_arrow(side == "left"), "icones/direction/%s_on.png" % side, "#232323")
    save(plus(), "icones/cross/cross_ffb11b_32x32.png", "#ffb11b")
    save(plus(), "icones/cross/cross_yellow_disabled_32x32.png", "#6b5a35")
    save(cross(), "icones/media/Croix_2x.png", "#cccccc")
    save(return_arrow(), "icones/arrows/arrow_return_lightgray_32x32.png", "#d8d8d8")
    save(return_arrow(), "icones/arrows/arrow_return_darkgray_32x32.png", "#232323")
    save(fold_arrow(True), "icones/arrows/deplier.png", "#cccccc")
    save(fold_arrow(False), "icones/arrows/replier.png", "#cccccc")
    for name, off, on in DOCK_ICONS:
        icon = dock_icon(name)
        save(icon, off, "#b0b0b0")
        save(icon, on, "#ffb11b")
    checkerboard(os.path.join(OUT, "icones/colorDisplayBG/colorDisplayBackground2.png"))
    files.append("icones/colorDisplayBG/colorDisplayBackground2.png")
    checkerboard(os.path.join(OUT, "icones/misc/checkerboard.png"), 8, (255, 255, 255, 255), (204, 204, 204, 255))
    files.append("icones/misc/checkerboard.png")
    for forward, stem in ((True, "forward"), (False, "backward")):
        for shade_name, color in (("gray", "#a2a2a2"), ("darkgray", "#232323")):
            save(move_arrow(forward), "icones/arrows/arrow-%s-%s_32x32.png" % (shade_name, stem), color)
        save(move_arrow(forward), "icones/arrows/arrow-gray-%s_disabled_32x32.png" % stem, "#505050")
    save(display_mode(True), "icones/players_display_modes/display6-clippedbygroup-grey.png", "#a2a2a2")
    save(display_mode(False), "icones/players_display_modes/display6-notclipped-grey.png", "#a2a2a2")

    for stem in EFFECT_STEMS:
        glyph = effect_glyph(stem)
        for state, color in EFFECT_STATES:
            save(glyph, "icones/effects_type/%s_32x32_%s.png" % (stem, state), color)

    for level in range(1, 6):
        save(smiley(level), "icones/smileys/smiley%d_ffb11b_40x40_@2x.png" % level, "#ffb11b")

    write_qrc(os.path.join(OUT, "widgeticons.qrc"), files)


if __name__ == "__main__":
    main()
