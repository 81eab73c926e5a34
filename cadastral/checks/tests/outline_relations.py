#!/usr/bin/python3
"""How outlines relate, told by shapely for the outlines its make_valid makes of them.

usage: outline_relations.py FILE
FILE holds one outline a line: "<handle> x y x y ...". A list that goes round twice is the outline
once; a spike of no width leaves a line, which is dropped. Prints "<handle> <handle> <code> <area>"
for every pair (in file order) whose outlines meet: code 100 equal, -1 touching, 0 overlapping, 1 / 2
the first inside the second with / without boundary contact, 11 / 12 the second inside the first;
area is what they have in common.
"""
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union
from shapely.validation import make_valid


def polygons(geometry):
    if geometry.geom_type == "Polygon":
        return [geometry]
    if geometry.geom_type in ("MultiPolygon", "GeometryCollection"):
        return [p for part in geometry.geoms for p in polygons(part)]
    return []


def outline(numbers):
    values = [float(v) for v in numbers]
    return unary_union(polygons(make_valid(Polygon(list(zip(values[0::2], values[1::2]))))))


def matches(matrix, pattern):
    return all(p == "*" or (p == "T" and m != "F") or p == m for m, p in zip(matrix, pattern))


def code(a, b):
    matrix = a.relate(b)
    contact = matrix[4] != "F"
    if matches(matrix, "T*F**FFF*"):
        return 100
    if matches(matrix, "FF*FF****"):
        return None
    if matrix[0] == "F":
        return -1
    if matches(matrix, "T*F**F***"):
        return 1 if contact else 2
    if matches(matrix, "T*****FF*"):
        return 11 if contact else 12
    return 0


def main():
    shapes = []
    with open(sys.argv[1]) as f:
        for line in f:
            words = line.split()
            if words:
                shapes.append((words[0], outline(words[1:])))
    for i, (h1, a) in enumerate(shapes):
        for h2, b in shapes[i + 1:]:
            if a.is_empty or b.is_empty:
                continue
            c = code(a, b)
            if c is not None:
                print(h1, h2, c, repr(a.intersection(b).area))
    return 0


if __name__ == "__main__":
    sys.exit(main())
