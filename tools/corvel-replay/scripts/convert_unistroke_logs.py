#!/usr/bin/env python3
"""Converts the unistroke gesture logs (one XML file per stroke: <Gesture Name
Subject Speed ...> with <Point X Y T/> elements) into corvel-replay track files.

    convert_unistroke_logs.py SOURCE_DIR OUTPUT_DIR [--scales 1 2 3]

For every scale it writes OUTPUT_DIR/strokes-xN.txt: one stroke per gesture,
times made relative to the first point, coordinates multiplied by the scale
about the stroke's first point and moved so it starts at (400, 400) (a stylus
stroke is about 100 px; mouse strokes are larger). Each stroke is named by a
comment "# CLASS subject S speed SPEED number N" for measure_recognition.py.
"""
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


if __name__ == "__main__":
    main()
