#!/usr/bin/env python3
"""Runs stardust-analyse over the reference-frame corpus and compares every verdict.

Usage: run_corpus.py ANALYSER SAMPLES_DIR
Reads SAMPLES_DIR/corpus.txt (format in its header), runs the analyser with --json on each
frame, prints each difference and finally "corpus: N of M frames match"; exits 1 when any
frame differs or the analyser fails.
"""
import json
import pathlib
import subprocess
import sys


def parse_line(line):
    parts = line.split()
    frame = {"file": parts[0], "origin": parts[1], "pointer": parts[2], "expect": {}}
    for item in parts[3:]:
        key, value = item.split("=", 1)
        frame["expect"][key] = value
    return frame


def pair(value):
    x, y = value.split(",")
    return [float(x), float(y)]


def differences(expect, got):
    out = []

    def check(name, want, have):
        if want != have:
            out.append(f"{name}: expected {want}, got {have}")

    check("found", expect["found"] == "1", got["tableFound"])
    check("visible", expect["visible"] == "1", got["visible"])
    check("locked", expect["locked"] == "1", got["locked"])
    check("layout", None if expect["layout"] == "-" else int(expect["layout"]), got.get("layout"))
    if expect["locked"] == "1":
        check("seed", pair(expect["seed"]), [float(v) for v in got.get("seed", [])])
        w, h = expect["size"].split("x")
        check("size", [int(w), int(h)], got.get("size"))
        check("centre", pair(expect["centre"]), [float(v) for v in got.get("centre", [])])
        number, pixel = expect["nearest"].split("@")
        nearest = got.get("nearest") or {}
        check("nearest", [int(number)] + pair(pixel),
              [nearest.get("number")] + [float(v) for v in nearest.get("pixel", [])])
    else:
        for key in ("seed", "size", "centre"):
            if key in got:
                out.append(f"{key}: expected none for an unlocked frame, got {got[key]}")
    return out


def main():
    analyser, samples = sys.argv[1], pathlib.Path(sys.argv[2])
    frames = [parse_line(line) for line in (samples / "corpus.txt").read_text(encoding="utf-8").splitlines()
              if line.strip() and not line.startswith("#")]
    matched = 0
    for frame in frames:
        name = f"{frame['file']} origin {frame['origin']} pointer {frame['pointer']}"
        run = subprocess.run([analyser, "--json", "--origin", frame["origin"], "--pointer", frame["pointer"],
                              str(samples / frame["file"])], capture_output=True, timeout=60)
        if run.returncode != 0:
            print(f"FAIL {name}: exit {run.returncode}: {run.stderr.decode(errors='replace').strip()}")
            continue
        problems = differences(frame["expect"], json.loads(run.stdout))
        if problems:
            print(f"FAIL {name}: " + "; ".join(problems))
        else:
            print(f"ok   {name}")
            matched += 1
    print(f"corpus: {matched} of {len(frames)} frames match")
    return 0 if frames and matched == len(frames) else 1


if __name__ == "__main__":
    sys.exit(main())
