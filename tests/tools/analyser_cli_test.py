#!/usr/bin/env python3
"""Command-line tests of stardust-analyse: bad input gives one line on stderr and a non-zero
exit (never a crash), BMP files of 24 and 32 bits are read, the text output carries the
program's own status lines, --out writes a PNG that reads back (without --plan the designed
picture), and with --plan every ball of the sample tables is reported with its class, its
shares and its label, the labels drawn beside the balls.

Usage: analyser_cli_test.py ANALYSER SAMPLES_DIR WORK_DIR
"""
import collections
import json
import math
import pathlib
import struct
import subprocess
import sys
import zlib

analyser, samples, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
work.mkdir(parents=True, exist_ok=True)
failures = []


def run(*args):
    return subprocess.run([analyser, *map(str, args)], capture_output=True, timeout=60)


def expect_error(name, status, phrase, *args):
    r = run(*args)
    err = r.stderr.decode("utf-8", errors="replace")
    problems = []
    if r.returncode != status:
        problems.append(f"exit {r.returncode}, expected {status}")
    if err.count("\n") != 1 or not err.endswith("\n"):
        problems.append(f"stderr is not one line: {err!r}")
    if phrase not in err:
        problems.append(f"stderr lacks {phrase!r}: {err!r}")
    if r.stdout:
        problems.append(f"stdout not empty: {r.stdout[:80]!r}")
    report(name, problems)


def report(name, problems):
    if problems:
        failures.append(name)
        print(f"FAIL {name}: " + "; ".join(problems))
    else:
        print(f"ok   {name}")


def write(name, data):
    path = work / name
    path.write_bytes(data)
    return path


def bmp(width, height, bits, rows=None, top_down=False, compression=0, planes=1):
    """A BMP with the given header; `rows` (bottom row first unless top_down) are BGR(X) bytes.
    Compression 3 adds the red, green and blue masks of 32-bit pixels after the header."""
    row_bytes = (width * bits + 31) // 32 * 4
    pixels = b"".join(r.ljust(row_bytes, b"\0") for r in rows) if rows is not None else b""
    header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, planes, bits,
                         compression, len(pixels), 2835, 2835, 0, 0)
    if compression == 3:
        header += struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)
    offset = 14 + len(header)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + pixels


def table_rows(bits, top_down):
    """Layout 1 cloth (20, 128, 0) over the whole capture and a white disc of radius 13.5 at
    (300, 200); frame colour (150, 80, 40) outside the table frame 20..1005 x 44..566."""
    width, height, size = 1024, 580, bits // 8
    cloth, frame, white = bytes([0, 128, 20, 0])[:size], bytes([40, 80, 150, 0])[:size], bytes([255] * size)
    if size == 4:
        white = bytes([255, 255, 255, 0])
    rows = []
    for y in range(height):
        if y < 44 or y >= 567:
            rows.append(frame * width)
            continue
        row = bytearray(frame * 20 + cloth * (1006 - 20) + frame * (width - 1006))
        dy = y - 200
        if dy * dy <= 182:
            for x in range(287, 314):
                if (x - 300) ** 2 + dy * dy <= 182.25:
                    row[x * size:(x + 1) * size] = white
        rows.append(bytes(row))
    return rows if top_down else rows[::-1]


# ---- bad input ------------------------------------------------------------------------
png = (samples / "layout1_ball.png").read_bytes()
shot = samples / "screenshot_layout2.png"
good = samples / "layout1_ball.png"
expect_error("not an image", 1, "not a BMP or PNG", write("notes.txt", b"just some text\n"))
expect_error("empty file", 1, "empty file", write("empty.png", b""))
expect_error("missing file", 1, "cannot open", work / "no-such-file.png")
expect_error("directory", 1, "", work)
expect_error("truncated PNG data", 1, "truncated PNG", write("half.png", png[: len(png) // 2]))
expect_error("truncated PNG header", 1, "PNG", write("head.png", png[:20]))
expect_error("PNG signature only", 1, "PNG", write("sig.png", png[:8]))
rows24 = table_rows(24, False)
full24 = bmp(1024, 580, 24, rows24)
expect_error("truncated BMP pixels", 1, "truncated BMP", write("cut.bmp", full24[:-1000]))
expect_error("truncated BMP header", 1, "truncated BMP", write("cuthead.bmp", full24[:30]))
expect_error("BMP 8 bits", 1, "bits per pixel", write("grey.bmp", bmp(4, 4, 8, [b"\0" * 4] * 4)))
expect_error("BMP compressed", 1, "compressed", write("rle.bmp", bmp(4, 4, 24, [b"\0" * 12] * 4, compression=1)))
expect_error("BMP two planes", 1, "unsupported BMP", write("planes.bmp", bmp(4, 4, 24, [b"\0" * 12] * 4, planes=2)))
expect_error("BMP huge size", 1, "out of range", write("huge.bmp", bmp(100000, 100000, 24)))
expect_error("BMP negative width", 1, "out of range", write("negative.bmp", bmp(-5, 4, 24)))
expect_error("BMP size beyond the file", 1, "truncated BMP", write("short.bmp", bmp(4000, 4000, 32, [b"\0" * 16])))
expect_error("image too small", 1, "smaller than", write("small.bmp", bmp(100, 100, 24, [b"\0" * 300] * 100)))
expect_error("screenshot origin outside", 1, "outside the 1280 x 1024 screenshot", "--origin", "300,500", shot)
expect_error("screenshot origin negative", 1, "outside", "--origin", "-1,0", shot)
expect_error("capture origin too far", 1, "outside the screen", "--origin", "16000,0", good)
expect_error("capture origin too far left", 1, "outside the screen", "--origin", "-16000,0", good)
expect_error("screen origin of a capture", 1, "--screen-origin is for a screenshot", "--screen-origin", "-1920,0", good)
expect_error("screen origin one number", 2, "--screen-origin needs X,Y", "--screen-origin", "-1920", shot)
expect_error("screenshot origin left of its screen origin", 1, "outside the 1280 x 1024 screenshot",
             "--screen-origin", "-1280,0", "--origin", "-1281,0", shot)
expect_error("pointer right of capture", 1, "pointer 1024,10", "--pointer", "1024,10", good)
expect_error("pointer left of window", 1, "pointer 99,60", "--origin", "100,50", "--pointer", "99,60", good)
expect_error("pointer below screenshot", 1, "pointer", "--origin", "128,200", "--pointer", "10,1024", shot)
expect_error("pointer without value", 2, "--pointer needs X,Y", good, "--pointer")
expect_error("pointer one number", 2, "--pointer needs X,Y", "--pointer", "5", good)
expect_error("pointer not a number", 2, "--pointer needs X,Y", "--pointer", "a,1", good)
expect_error("pointer too many digits", 2, "--pointer needs X,Y", "--pointer", "99999999999,1", good)
expect_error("origin three numbers", 2, "--origin needs X,Y", "--origin", "1,2,3", good)
expect_error("unknown option", 2, "unknown option --fast", "--fast", good)
expect_error("no image", 2, "no image given", "--json")
expect_error("two images", 2, "more than one image", good, good)
expect_error("out without name", 2, "--out needs a file name", good, "--out")
expect_error("out not writable", 1, "cannot create", "--out", work / "no-such-dir" / "x.png", good)
expect_error("scheme unknown", 2, "--scheme needs standard, contrast or colourblind", "--scheme", "neon", good)
expect_error("width too wide", 2, "--width needs 1, 2, 3 or scale", "--width", "7", good)

# ---- BMP of 24 and 32 bits, bottom-up and top-down -------------------------------------
variants = {
    "table24.bmp": full24,
    "table24-topdown.bmp": bmp(1024, 580, 24, table_rows(24, True), top_down=True),
    "table32.bmp": bmp(1024, 580, 32, table_rows(32, False)),
    "table32-masks.bmp": bmp(1024, 580, 32, table_rows(32, False), compression=3),
}
for name, data in variants.items():
    r = run("--json", "--pointer", "280,200", write(name, data))
    problems = []
    if r.returncode != 0:
        problems.append(f"exit {r.returncode}: {r.stderr!r}")
    else:
        v = json.loads(r.stdout)
        got = (v["tableFound"], v["visible"], v["locked"], v["layout"], v.get("seed"), v.get("size"), v.get("centre"))
        want = (True, True, True, 1, [290, 200], [27, 27], [300, 200])
        if got != want:
            problems.append(f"verdict {got}, expected {want}")
    report(f"reads {name}", problems)

# ---- text output and annotated image ---------------------------------------------------
out_png = work / "annotated.png"
r = run("--pointer", "280,200", "--out", out_png, good)
text = r.stdout.decode("utf-8", errors="replace")
problems = []
for line in ("星尘助手", "-:桌球游戏正常", "-:锁定290,200,27,27目标球", "瞄准点的屏幕坐标：X274 Y205"):
    if line not in text:
        problems.append(f"text lacks {line!r}")
if r.returncode != 0 or r.stderr:
    problems.append(f"exit {r.returncode}, stderr {r.stderr!r}")
report("text verdict with the program's status lines", problems)

problems = []
if not out_png.is_file() or out_png.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
    problems.append("no PNG written")
else:
    # The annotated capture is still a readable 1024 x 580 image; its guide drawing is blue
    # and does not cover the ball, so the same ball is locked again.
    r = run("--json", "--pointer", "280,200", out_png)
    v = json.loads(r.stdout) if r.returncode == 0 else {}
    if (v.get("width"), v.get("height"), v.get("locked"), v.get("seed")) != (1024, 580, True, [290, 200]):
        problems.append(f"annotated image reads back as {v or r.stderr!r}")
report("annotated PNG", problems)

# In another scheme and width: another picture, still a capture of the same table.
wide_png = work / "annotated-contrast-3.png"
r = run("--pointer", "280,200", "--scheme", "contrast", "--width", "3", "--out", wide_png, good)
problems = [] if r.returncode == 0 and wide_png.is_file() else [f"exit {r.returncode}, stderr {r.stderr!r}"]
if not problems:
    if wide_png.read_bytes() == out_png.read_bytes():
        problems.append("the same picture as the standard one")
    r = run("--json", "--pointer", "280,200", wide_png)
    v = json.loads(r.stdout) if r.returncode == 0 else {}
    if (v.get("width"), v.get("height"), v.get("tableFound"), v.get("layout")) != (1024, 580, True, 1):
        problems.append(f"reads back as {v or r.stderr!r}")
report("annotated PNG in a scheme and width", problems)

r = run("--json", "--pointer", "498,450", "--origin", "128,200", "--out", work / "shot.png", shot)
v = json.loads(r.stdout) if r.returncode == 0 else {}
report("screenshot annotated at full size",
       [] if (v.get("kind"), v.get("width")) == ("screenshot", 1280) and (work / "shot.png").is_file()
       else [f"got {v or r.stderr!r}"])

# The same screenshot said to start left of the primary monitor: the same verdict, every screen
# coordinate 1280 lower, the annotated image the same picture.
r2 = run("--json", "--pointer", str(498 - 1280) + ",450", "--origin", str(128 - 1280) + ",200",
         "--screen-origin", "-1280,0", "--out", work / "shot-left.png", shot)
v2 = json.loads(r2.stdout) if r2.returncode == 0 else {}
problems = []
if not v or not v2:
    problems.append(f"got {r2.stderr!r}")
else:
    if v2.get("screen_origin") != [-1280, 0]:
        problems.append(f"screen_origin {v2.get('screen_origin')}")
    for key in ("locked", "seed", "size", "layout"):
        if v.get(key) != v2.get(key):
            problems.append(f"{key}: {v.get(key)} against {v2.get(key)}")
    near, near2 = v.get("nearest") or {}, v2.get("nearest") or {}
    shifted = {"number": near.get("number"), "pixel": [near["pixel"][0] - 1280, near["pixel"][1]],
               "pocket": [near["pocket"][0] - 1280, near["pocket"][1]]} if near else None
    if not near or near2 != shifted:
        problems.append(f"nearest {near2} against {shifted}")
    if (work / "shot.png").read_bytes() != (work / "shot-left.png").read_bytes():
        problems.append("the annotated images differ")
report("screenshot that starts left of the primary monitor", problems)

# ---- every ball's class with its shares, and the labels in the --plan picture -------------
def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b) tuples."""
    data = path.read_bytes()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, _, colour_type = struct.unpack(">IIBB", chunk[:10])
        elif kind == b"IDAT":
            idat += chunk
    bpp = {2: 3, 6: 4}[colour_type]
    raw, stride, prev, rows, i = zlib.decompress(idat), width * bpp, bytearray(width * bpp), [], 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return rows


LABEL_INK = (252, 252, 252)
# The painter's truth of the two sample tables (tools/analyser/make_samples.cpp): a full rack of
# fifteen with the cue ball, and snooker's opening.
samples_truth = {
    "spheres_rack15_layout1.png": ("pool", collections.Counter(["C"] + [str(n) for n in range(1, 16)]),
                                   collections.Counter(["cue"] + [str(n) for n in range(1, 16)])),
    "spheres_snooker_layout2.png": ("snooker", collections.Counter(["C", "Y", "G", "BR", "BL", "P", "BK"] + ["R"] * 15),
                                    collections.Counter(["white", "yellow", "green", "brown", "blue", "pink", "black"]
                                                        + ["red"] * 15)),
}
for name, (game, labels, classes) in samples_truth.items():
    sample = samples / name
    problems = []
    r = run("--plan", "--game", game, sample)
    text = r.stdout.decode("utf-8", errors="replace")
    ball_lines = [line for line in text.splitlines() if line.startswith("  ball ")]
    if r.returncode != 0 or len(ball_lines) != sum(labels.values()):
        problems.append(f"exit {r.returncode}, {len(ball_lines)} ball lines")
    for line in ball_lines:
        if "; read " not in line or " pixels: white " not in line or ", rim colour " not in line or "; hue " not in line:
            problems.append(f"no shares in {line!r}")
    if sum(", cue ball;" in line for line in ball_lines) != 1:
        problems.append("not one line marks the cue ball")
    report(f"{name}: one line per ball with its class and shares", problems)

    problems = []
    out = work / ("labels-" + name)
    r = run("--plan", "--json", "--game", game, "--out", out, sample)
    v = json.loads(r.stdout) if r.returncode == 0 else {}
    balls = v.get("plan", {}).get("balls", [])
    for ball in balls:
        for key, kind in (("kind", str), ("number", int), ("colour", str), ("snooker", str), ("cue", bool),
                          ("label", str), ("read", int), ("hue", (int, float)), ("saturation", (int, float)),
                          ("paint", (int, float)), ("pool", dict), ("centre", list)):
            if not isinstance(ball.get(key), kind):
                problems.append(f"ball {ball.get('centre')}: {key} is {ball.get(key)!r}")
        shares = ball.get("shares", {})
        if sorted(shares) != ["colour", "dark", "rimColour", "white"] or not all(0 <= x <= 1 for x in shares.values()):
            problems.append(f"shares {shares}")
        elif abs(shares["white"] + shares["dark"] + shares["colour"] - 1) > 1e-5:
            problems.append(f"shares {shares} are not all the pixels read")
    got_labels = collections.Counter(ball.get("label") for ball in balls)
    got_classes = collections.Counter(ball.get("snooker") if game == "snooker" else
                                      "cue" if ball.get("kind") == "cue" else str(ball.get("number")) for ball in balls)
    if got_labels != labels or got_classes != classes:
        problems.append(f"labels {dict(got_labels)}, classes {dict(got_classes)}")
    cues = [ball for ball in balls if ball.get("cue")]
    if len(cues) != 1 or cues[0].get("label") != "C" or not cues[0].get("white"):
        problems.append(f"cue balls {cues}")
    report(f"{name}: JSON classes, shares and labels of the painter's truth", problems)

    # The picture: a label's ink beside every ball, none over a ball's middle.
    problems = []
    rows = read_png(out) if out.is_file() else []
    radius = v.get("ballRadius", 0)
    ink = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p == LABEL_INK]
    for ball in balls:
        cx, cy = ball["centre"]
        near = [d for d in (math.hypot(x - cx, y - cy) for x, y in ink) if d <= radius + 16]
        if not near:
            problems.append(f"no label beside the ball at {cx:.0f},{cy:.0f}")
        elif min(near) < radius / 2:
            problems.append(f"a label over the middle of the ball at {cx:.0f},{cy:.0f}")
    if not ink:
        problems.append("no label ink in the picture")
    report(f"{name}: labels beside the balls in the --plan picture", problems)

expect_error("game unknown", 2, "--game needs pool or snooker", "--game", "billiards", good)

# ---- strokes of the best shots, the full stroke and the terrain ---------------------------
expect_error("full stroke too fast", 2, "--fullstroke needs a speed from 1 to 20 (m/s)", "--fullstroke", "25", good)
expect_error("full stroke not a number", 2, "--fullstroke needs a speed from 1 to 20 (m/s)", "--fullstroke", "fast", good)
expect_error("terrain without a picture", 2, "--terrain needs --plan and --out", "--plan", "--terrain", good)
expect_error("terrain without a plan", 2, "--terrain needs --plan and --out", "--terrain", "--out", work / "t.png", good)

demo = samples / "demo_table.png"
for full in (None, "1"):
    problems = []
    r = run("--plan", "--json", "--pointer", "510,210", *(("--fullstroke", full) if full else ()), demo)
    shots = (json.loads(r.stdout) if r.returncode == 0 else {}).get("plan", {}).get("bestShots", [])
    if not shots:
        problems.append(f"exit {r.returncode}, no best shots: {r.stderr!r}")
    for s in shots:
        stroke, stop, nxt, label = s.get("stroke"), s.get("stop"), s.get("next", 0), s.get("strokeLabel")
        if (not isinstance(stroke, dict) or not 0 < stroke.get("speed", 0) <= 20 or abs(stroke.get("tip", 9)) > 1
                or not isinstance(stroke.get("aimedByModel"), bool)
                or (stroke.get("aimedByModel") and s.get("kind") != "bank")):
            problems.append(f"stroke {stroke}")
        if not (isinstance(stop, list) and len(stop) == 2 and 28 <= stop[0] <= 997 and 52 <= stop[1] <= 558):
            problems.append(f"stop {stop} off the play area")
        if nxt is not None and not (isinstance(nxt, dict) and 1 <= nxt.get("pocket", 0) <= 6
                                    and 0 < nxt.get("chance", -1) <= 1 and nxt.get("ball") != s.get("ball")):
            problems.append(f"next {nxt}")
        # The power: the speed's share of the full stroke in whole percent, 1 to 100.
        want = None
        if full and isinstance(stroke, dict):
            want = "力度 %d%%" % min(100, max(1, int(stroke.get("speed", 0) / float(full) * 100 + 0.5)))
        if not isinstance(label, str) or not label.startswith("力度 ") or (want and not label.startswith(want + " ")):
            problems.append(f"label {label!r}, want {want!r}")
    report(f"best shots with their strokes (full stroke {full or 'default'})", problems)

# The terrain: the same plan, its picture changed inside the play area alone.
problems = []
plain_png, terrain_png = work / "plan-plain.png", work / "plan-terrain.png"
r1 = run("--plan", "--json", "--pointer", "510,210", "--out", plain_png, demo)
r2 = run("--plan", "--json", "--terrain", "--pointer", "510,210", "--out", terrain_png, demo)
if r1.returncode != 0 or r2.returncode != 0:
    problems.append(f"exit {r1.returncode}, {r2.returncode}: {r2.stderr!r}")
else:
    v1, v2 = json.loads(r1.stdout), json.loads(r2.stdout)
    if v1["plan"] != v2["plan"]:
        problems.append("the plans differ")
    terrain = v2.get("terrain") or {}
    if terrain.get("without") != v2["plan"]["bestShots"][0]["ball"] or terrain.get("pixels", 0) < 100000:
        problems.append(f"terrain {terrain}")
    left, top, right, bottom = v2["playArea"]
    a, b = read_png(plain_png), read_png(terrain_png)
    changed = [(x, y) for y in range(len(a)) for x in range(len(a[y])) if a[y][x] != b[y][x]]
    outside = [(x, y) for x, y in changed if not (left <= x <= right and top <= y <= bottom)]
    if not changed or outside:
        problems.append(f"{len(changed)} pixels changed, {len(outside)} outside the play area: {outside[:3]}")
report("terrain under the plan's picture, inside the play area", problems)

# Without --plan the picture is the designed one, byte for byte: the demo's table as the user
# guide shows it (docs/annotated.png, which tools/demo.sh draws with this command).
designed = samples.parent.parent.parent / "docs" / "annotated.png"
r = run("--pointer", "500,210", "--out", work / "demo.png", samples / "demo_table.png")
report("the picture without --plan is the designed one",
       [] if r.returncode == 0 and (work / "demo.png").read_bytes() == designed.read_bytes()
       else [f"exit {r.returncode}, differs from {designed}"])

print(f"analyser command line: {len(failures)} failed")
sys.exit(1 if failures else 0)
