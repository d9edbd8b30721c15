#!/usr/bin/env python3
"""Replays converted stroke logs through corvel-replay and tallies, per class,
how often the expected shape code came out, how often another code (a wrong
command) did, and how often the stroke was rejected.

    measure_recognition.py REPLAY_TOOL TRACK_FILE... [--flags N] [--period MS] [--check]

With --check it exits 1 unless every class of the vocabulary (and the straight
segments) gives its code at least 90 % of the time, at most 0.5 % of the
strokes give a wrong code, and no other class runs a command more than 1 % of
the time. With the tolerant flag, strokes of other classes that the strict
reading alone already names are shown but not counted against the tolerant
one: it keeps every name the strict reading gives, by design.

Classes in the vocabulary and their codes: caret 2, v 514, check 514, circle
1152 (the logs' circles run counter-clockwise on the screen). Every other class
should run no command: any recognised code counts against it. Strokes named
"segment expect=A,B" are straight pieces that must give one of those codes.
"""
import argparse
import collections
import re
import subprocess
import sys

EXPECTED = {"caret": 2, "v": 514, "check": 514, "circle": 1152}


def names_in(path):
    names = []
    pending = None
    with open(path) as tracks:
        for line in tracks:
            line = line.strip()
            if line.startswith("#"):
                words = line[1:].split()
                pending = words[0] if words[0] != "segment" else "segment " + words[1]
            elif line and pending is not None:
                names.append(pending)
                pending = None
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool")
    parser.add_argument("tracks", nargs="+")
    parser.add_argument("--flags", default="0x100")
    parser.add_argument("--period", default="11")
    parser.add_argument("--check", action="store_true")
    arguments = parser.parse_args()
    failures = []

    for path in arguments.tracks:
        labels = names_in(path)
        run = subprocess.run([arguments.tool, path, "--flags", arguments.flags, "--period", arguments.period],
                             check=True, capture_output=True, text=True)
        results = run.stdout.splitlines()
        assert len(results) == len(labels), (len(results), len(labels))
        flags = int(arguments.flags, 0)
        strict = results
        if flags & 0x10000:
            strict = subprocess.run([arguments.tool, path, "--flags", hex(flags & ~0x10000), "--period",
                                     arguments.period], check=True, capture_output=True, text=True).stdout.splitlines()
        tally = collections.defaultdict(collections.Counter)
        for label, line, strictLine in zip(labels, results, strict):
            fields = dict(re.findall(r"(\w+)=(\S+)", line))
            strictFields = dict(re.findall(r"(\w+)=(\S+)", strictLine))
            error, shape = int(fields["error"]), int(fields["type"])
            recognised = error == 0 and shape not in (-1, 255)
            if label.startswith("segment"):
                codes = [int(code) for code in label.split("=")[1].split(",")]
                label = "straight segment"
                outcome = "right" if recognised and shape in codes else ("wrong" if recognised else f"rejected {error}/{shape}")
            elif label in EXPECTED:
                outcome = "right" if recognised and shape == EXPECTED[label] else ("wrong" if recognised else f"rejected {error}/{shape}")
            elif recognised and int(strictFields["error"]) == 0 and int(strictFields["type"]) == shape:
                outcome = f"strict command {shape}"
            else:
                outcome = f"command {shape}" if recognised else "no command"
            tally[label][outcome] += 1
        print(f"== {path} (flags {arguments.flags})")
        inside = collections.Counter()
        outside = collections.Counter()
        inVocabulary = lambda name: name in EXPECTED or name == "straight segment"
        for label in sorted(tally, key=lambda name: (not inVocabulary(name), name)):
            counts = tally[label]
            total = sum(counts.values())
            if inVocabulary(label):
                inside["total"] += total
                inside["right"] += counts["right"]
                inside["wrong"] += counts["wrong"]
                share = 100.0 * counts["right"] / total
                if share < 90.0:
                    failures.append(f"{path}: {label} right {share:.1f} %")
                print(f"  {label:18} {counts['right']:4}/{total:4} right ({share:5.1f} %), {counts['wrong']} wrong; "
                      + ", ".join(f"{k}: {v}" for k, v in counts.most_common() if k.startswith("rejected"))[:200])
            else:
                fromStrict = sum(v for k, v in counts.items() if k.startswith("strict"))
                commands = total - counts["no command"] - fromStrict
                if commands > 0.01 * total:
                    failures.append(f"{path}: {label} ran a command {100.0 * commands / total:.1f} %")
                outside["total"] += total
                outside["commands"] += commands
                print(f"  {label:18} {commands:4}/{total:4} ran a command ({100.0 * commands / total:5.1f} %) "
                      + ", ".join(f"{k}: {v}" for k, v in counts.most_common()
                                  if k.startswith("command") or k.startswith("strict"))[:200])
        if inside["wrong"] > 0.005 * (inside["total"] + outside["total"]):
            failures.append(f"{path}: {inside['wrong']} wrong codes")
        print(f"  vocabulary: {inside['right']}/{inside['total']} right "
              f"({100.0 * inside['right'] / max(inside['total'], 1):.1f} %), {inside['wrong']} wrong; "
              f"other classes: {outside['commands']}/{outside['total']} ran a command "
              f"({100.0 * outside['commands'] / max(outside['total'], 1):.1f} %)")


    if arguments.check and failures:
        print("\n".join(["FAILED:"] + failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
