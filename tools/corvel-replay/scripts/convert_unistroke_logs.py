#!/usr/bin/env python3
"""Converts the unistroke gesture logs (one XML file per stroke: <Gesture Name
Subject Speed ...> with <Point X Y T/> elements) into corvel-replay track files.

    convert_unistroke_logs.py SOURCE_DIR OUTPUT_DIR [--scales 1 2 3]

For every scale it writes OUTPUT_DIR/strokes-xN.txt: one stroke per gesture,
times made relative to the first point, coordinates multiplied by the scale
about the stroke's first point and moved so it starts at (400, 400) (a stylus
stroke is about 100 px; mouse strokes are larger). Each stroke is named by a
comment "# CLASS subject S speed SPEED number N" for measure_recognition.py.

It also writes OUTPUT_DIR/segments-xN.txt: the straight pieces cut from every
stroke (between corners where the pen turns by more than 35 degrees, at least
40 px long before scaling and within 4 % of their chord), each named
"# segment expect=CODES" with the codes a line drawn at that angle may give
(a straight code within 8 degrees of an axis, a slanted one beyond 12, either
in between), for the default flags 0x100.
"""
import math
import argparse
import os
import re
import sys
import xml.etree.ElementTree as ElementTree


def strokes_in(source):
    for folder, _, files in sorted(os.walk(source)):
        for name in sorted(files):
            if not name.endswith(".xml"):
                continue
            path = os.path.join(folder, name)
            try:
                root = ElementTree.parse(path).getroot()
            except ElementTree.ParseError as error:
                print(f"skipping {path}: {error}", file=sys.stderr)
                continue
            gesture = root.get("Name", "")
            label = re.sub(r"\d+$", "", gesture)
            points = [(int(p.get("T")), int(p.get("X")), int(p.get("Y"))) for p in root.iter("Point")]
            if not points:
                continue
            yield {
                "label": label,
                "subject": root.get("Subject", "?"),
                "speed": root.get("Speed", "?"),
                "number": root.get("Number", "?"),
                "points": points,
            }


def corners_of(points, window=3, limit=math.radians(35)):
    """Indices where the direction over `window` points before and after differs by more than limit."""
    corners = [0]
    for i in range(window, len(points) - window):
        (_, ax, ay), (_, bx, by), (_, cx, cy) = points[i - window], points[i], points[i + window]
        before = math.atan2(by - ay, bx - ax)
        after = math.atan2(cy - by, cx - bx)
        turn = abs((after - before + math.pi) % (2 * math.pi) - math.pi)
        if (ax, ay) != (bx, by) and (bx, by) != (cx, cy) and turn > limit and i - corners[-1] > window:
            corners.append(i)
    corners.append(len(points) - 1)
    return corners


def straight_segments(points, shortest=40.0, straightness=0.04):
    corners = corners_of(points)
    for a, b in zip(corners, corners[1:]):
        piece = points[a:b + 1]
        (_, x0, y0), (_, x1, y1) = piece[0], piece[-1]
        chord = math.hypot(x1 - x0, y1 - y0)
        if chord < shortest:
            continue
        deviation = max(abs((x1 - x0) * (y0 - y) - (x0 - x) * (y1 - y0)) / chord for _, x, y in piece)
        if deviation <= straightness * chord:
            yield piece


def expected_line_codes(piece):
    (_, x0, y0), (_, x1, y1) = piece[0], piece[-1]
    dx, dy = x1 - x0, y1 - y0
    angle = math.degrees(math.atan2(abs(dy), abs(dx)))  # 0 horizontal .. 90 vertical
    off_axis = min(angle, 90 - angle)
    straight = (0 if dx > 0 else 256) if angle < 45 else (512 if dy > 0 else 768)
    # y grows downward: up and to the right is 1, down and to the left 257, and so on.
    slanted = {(True, False): 1, (False, True): 257, (True, True): 513, (False, False): 769}[(dx > 0, dy > 0)]
    # The recogniser calls a line straight within 5 degrees of an axis (its
    # fitted slope, not the chord measured here): either code near that.
    if off_axis < 3:
        return [straight]
    if off_axis > 12:
        return [slanted]
    return [straight, slanted]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source")
    parser.add_argument("output")
    parser.add_argument("--scales", type=int, nargs="+", default=[1, 2, 3])
    arguments = parser.parse_args()
    strokes = list(strokes_in(arguments.source))
    os.makedirs(arguments.output, exist_ok=True)
    for scale in arguments.scales:
        path = os.path.join(arguments.output, f"strokes-x{scale}.txt")
        with open(path, "w") as out:
            for stroke in strokes:
                t0, x0, y0 = stroke["points"][0]
                out.write(f"# {stroke['label']} subject {stroke['subject']} speed {stroke['speed']} "
                          f"number {stroke['number']}\n")
                last = 0
                for t, x, y in stroke["points"]:
                    # The logs' clock occasionally steps back a millisecond.
                    last = max(last, t - t0)
                    out.write(f"{last} {400 + (x - x0) * scale} {400 + (y - y0) * scale}\n")
                out.write("\n")
        print(f"{path}: {len(strokes)} strokes")
        path = os.path.join(arguments.output, f"segments-x{scale}.txt")
        count = 0
        with open(path, "w") as out:
            for stroke in strokes:
                for piece in straight_segments(stroke["points"]):
                    t0, x0, y0 = piece[0]
                    codes = ",".join(str(code) for code in expected_line_codes(piece))
                    out.write(f"# segment expect={codes} from {stroke['label']} subject {stroke['subject']} "
                              f"number {stroke['number']}\n")
                    last = 0
                    for t, x, y in piece:
                        last = max(last, t - t0)
                        out.write(f"{last} {400 + (x - x0) * scale} {400 + (y - y0) * scale}\n")
                    out.write("\n")
                    count += 1
        print(f"{path}: {count} straight segments")


if __name__ == "__main__":
    main()
