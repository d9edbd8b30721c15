#!/usr/bin/env python3
"""Writes shapes.txt: one recorded stroke per shape code, as a hand on a mouse
would leave it (a point every 8 or 9 ms at a steady 0.9 px/ms), for
corvel-replay and its tests. Run from anywhere; the file lands beside this one."""
import math
import os


def line(x0, y0, x1, y1):
    return lambda u: (x0 + (x1 - x0) * u, y0 + (y1 - y0) * u)


def parabola(x0, x1, base, rise):
    return lambda u: (x0 + (x1 - x0) * u, base - rise * (1 - (2 * u - 1) ** 2))


def cubic(x0, x1, base, amplitude):
    def at(u):
        t = 4 * u - 2
        return (x0 + (x1 - x0) * u, base - amplitude * (t ** 3 - 3 * t) / 2)
    return at


def circle(cx, cy, r, start, clockwise):
    sweep = 2 * math.pi * (1 if clockwise else -1)
    return lambda u: (cx + r * math.cos(start + sweep * u), cy + r * math.sin(start + sweep * u))


def transposed(curve):
    return lambda u: (curve(u)[1], curve(u)[0])


SHAPES = [
    (0, "straight, rightward", line(100, 200, 400, 200)),
    (256, "straight, leftward", line(400, 200, 100, 200)),
    (512, "straight, downward", line(200, 100, 200, 400)),
    (768, "straight, upward", line(200, 400, 200, 100)),
    (1, "slanted toward the upper right", line(100, 400, 400, 100)),
    (257, "slanted toward the lower left", line(400, 100, 100, 400)),
    (513, "slanted toward the lower right", line(100, 100, 400, 400)),
    (769, "slanted toward the upper left", line(400, 400, 100, 100)),
    (2, "arch, left to right", parabola(100, 400, 300, 100)),
    (258, "dip, right to left", parabola(400, 100, 200, -100)),
    (514, "dip, left to right", parabola(100, 400, 200, -100)),
    (770, "arch, right to left", parabola(400, 100, 300, 100)),
    (1026, "bulge to the left, top to bottom", transposed(parabola(100, 400, 300, 100))),
    (1282, "bulge to the right, bottom to top", transposed(parabola(400, 100, 200, -100))),
    (1538, "bulge to the right, top to bottom", transposed(parabola(100, 400, 200, -100))),
    (1794, "bulge to the left, bottom to top", transposed(parabola(400, 100, 300, 100))),
    (3, "up, down, up, left to right", cubic(100, 400, 250, 60)),
    (259, "down, up, down, right to left", cubic(400, 100, 250, -60)),
    (515, "down, up, down, left to right", cubic(100, 400, 250, -60)),
    (771, "up, down, up, right to left", cubic(400, 100, 250, 60)),
    (1027, "left, right, left, top to bottom", transposed(cubic(100, 400, 250, 60))),
    (1283, "right, left, right, bottom to top", transposed(cubic(400, 100, 250, -60))),
    (1539, "right, left, right, top to bottom", transposed(cubic(100, 400, 250, -60))),
    (1795, "left, right, left, bottom to top", transposed(cubic(400, 100, 250, 60))),
    # Started on a diagonal: a turn at the very start and end of a closed
    # stroke can fall between the chords the change-point search looks at.
    (128, "circle, clockwise", circle(250, 250, 100, math.pi / 4, True)),
    (1152, "circle, counter-clockwise", circle(250, 250, 100, math.pi / 4, False)),
]

HEADER = """# One stroke per shape code, as corvel-replay reads them: "t x y" per line
# (milliseconds since the press, client pixels), a blank line between strokes.
# Each stroke's comment gives the shape code it classifies as with the default
# flags (0x100: straight-line detection) and period (11 ms).
# Written by make_shapes.py.
"""


def recorded(curve, speed=0.9, steps=4000):
    points = [curve(i / steps) for i in range(steps + 1)]
    lengths = [0.0]
    for a, b in zip(points, points[1:]):
        lengths.append(lengths[-1] + math.dist(a, b))
    total, t, j = lengths[-1], 0, 0
    while True:
        travelled = min(t * speed, total)
        while j < steps and lengths[j] < travelled:
            j += 1
        x, y = points[j]
        yield f"{t} {round(x)} {round(y)}"
        if travelled >= total:
            return
        t += 8 if (t // 8) % 3 else 9


def main():
    lines = [HEADER]
    for code, name, curve in SHAPES:
        lines.append(f"# type {code}: {name}")
        lines.extend(recorded(curve))
        lines.append("")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "shapes.txt"), "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
