#!/usr/bin/env python3
"""Draws the program's icon for the desktop: the brand's three nested
hexagons (orange, dark, orange) as a scalable SVG and as a 256 px PNG, into
packaging/linux/. Plain Python: run it again after changing a shape."""

import math
import os

from pngfile import hex_rgb, inside_polygon, write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "packaging", "linux")
NAME = "org.norvik.Orvane"

# On a 240 unit square, as the about box's logo: radius and colour of each
# pointy-topped hexagon, the largest first.
SIZE = 240
LAYERS = ((110.5, "FFB11B"), (71.5, "2C2C2C"), (38.5, "FFB11B"))


def hexagon(radius, scale=1.0):
    c = SIZE / 2
    return [((c + radius * math.cos(math.radians(a))) * scale, (c + radius * math.sin(math.radians(a))) * scale)
            for a in range(-90, 270, 60)]


def write_svg(path):
    with open(path, "w") as svg:
        svg.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                  % (SIZE, SIZE, SIZE, SIZE))
        for radius, colour in LAYERS:
            points = " ".join("%.2f,%.2f" % p for p in hexagon(radius))
            svg.write('  <polygon points="%s" fill="#%s"/>\n' % (points, colour))
        svg.write("</svg>\n")


def write_raster(path, size, samples=4):
    scale = size / SIZE
    shapes = [(hexagon(radius, scale), hex_rgb(colour)) for radius, colour in LAYERS]
    pixels = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            # The colour of each sub-sample is that of the smallest hexagon
            # holding it; the pixel averages them.
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    u, v = x + (sx + 0.5) / samples, y + (sy + 0.5) / samples
                    colour = None
                    for points, rgb in shapes:
                        if inside_polygon(points, u, v):
                            colour = rgb
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            i = (y * size + x) * 4
            if a:
                pixels[i:i + 4] = bytes((round(r / a), round(g / a), round(b / a), round(255 * a / samples ** 2)))
    write_png(path, size, size, pixels)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_svg(os.path.join(OUT, NAME + ".svg"))
    write_raster(os.path.join(OUT, NAME + ".png"), 256)
