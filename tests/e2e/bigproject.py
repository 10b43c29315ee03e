#!/usr/bin/env python3
"""Writes a project file holding one map of many shapes, all in the first
sequence's group, for the tests and benchmarks of big projects.

    bigproject.py OUT.ov --shapes 10000 [--points 4]

Each shape is a polygon of the given number of vertices laid on a grid that
fills the canvas; every shape names its own point identifiers, as a saved
project does. The rest of the file is tests/data/bigproject/template.ov, a
project saved by Orvane with its one shape and group object left out.
"""

import argparse
import math
import os

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "bigproject", "template.ov")


def point_ids(points):
    # A curve's points: an anchor and its two tangents per vertex, then the
    # centre.
    return 3 * points + 1


def shape_record(index, points, first_point, columns, rows):
    column, row = index % columns, index // columns
    cell = 2.0 / max(columns, rows)
    cx = -1.0 + cell * (column + 0.5)
    cy = -1.0 + cell * (row + 0.5)
    radius = cell * 0.4
    coordinates = []
    for k in range(points):
        angle = math.pi / 4 + 2 * math.pi * k / points
        coordinates += [cx + radius * math.cos(angle), cy + radius * math.sin(angle)]
    ids = ";".join(str(first_point + k) for k in range(point_ids(points)))
    return ("      <mappingGeoObject>\n"
            "        <name>Shape %d</name>\n"
            "        <type>0</type>\n"
            "        <pointsCoordinates>%s</pointsCoordinates>\n"
            "        <requestedMpids>%s</requestedMpids>\n"
            "        <mask>no</mask>\n"
            "        <locked>no</locked>\n"
            "        <id>%d</id>\n"
            "      </mappingGeoObject>\n"
            % (index + 1, ";".join("%.6f" % c for c in coordinates), ids, index + 1))


def group_object(index):
    return ("          <groupObject>\n"
            "            <type>0</type>\n"
            "            <visible>yes</visible>\n"
            "            <sceneObjectID>%d</sceneObjectID>\n"
            "            <mappingGeoObjectID>%d</mappingGeoObjectID>\n"
            "            <sceneID>1</sceneID>\n"
            "            <renderGroupID>1</renderGroupID>\n"
            "            <groupID>1</groupID>\n"
            "          </groupObject>\n" % (index + 1, index + 1))


def project_text(shapes, points=4):
    columns = max(1, int(math.ceil(math.sqrt(shapes))))
    rows = max(1, int(math.ceil(shapes / columns)))
    with open(TEMPLATE, encoding="utf-8") as f:
        template = f.read()
    records = "".join(shape_record(n, points, 1 + n * point_ids(points), columns, rows) for n in range(shapes))
    objects = "".join(group_object(n) for n in range(shapes))
    return template.replace("@SHAPES@", records).replace("@GROUP_OBJECTS@", objects)


def write_project(path, shapes, points=4):
    with open(path, "w", encoding="utf-8") as f:
        f.write(project_text(shapes, points))
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("--shapes", type=int, default=10000)
    parser.add_argument("--points", type=int, default=4)
    args = parser.parse_args()
    write_project(args.out, args.shapes, args.points)


if __name__ == "__main__":
    main()
