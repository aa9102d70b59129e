#!/usr/bin/env python3
"""stardust-configcheck as a program: exit codes and messages for a good document, a file that
is no XML, a document with errors, an empty file and a file that is not there.
    cli_test.py [--wine RUNNER] EXE SOURCE_DIR"""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("--wine")
parser.add_argument("exe")
parser.add_argument("source")
args = parser.parse_args()
source = pathlib.Path(args.source)
work = pathlib.Path(tempfile.mkdtemp(prefix="configcheck-"))
(work / "errors.xml").write_bytes(b"<ROOT>\n  <version>3.6</version>\n  </message>\n</ROOT><x/>")
(work / "empty.xml").write_bytes(b"")
(work / "upgrade.xml").write_bytes("<ROOT><version>3.6</version><message>升级</message></ROOT>".encode())
(work / "refused.xml").write_bytes(b"<ROOT><version>3.52</version><softpage>cmd.exe</softpage></ROOT>")

cases = [
    (source / "packaging/server/CONFIG.xml", 0, [b"well-formed: yes", b"taken: yes", b"no upgrade", b"wopen: 2 page(s)"]),
    (work / "upgrade.xml", 0, [b"forces the upgrade"]),
    (work / "refused.xml", 0, [b"softpage: cmd.exe  <- refused"]),
    (source / "packaging/server/stardust-config.conf", 1, [b"well-formed: no", b"taken: no"]),
    (work / "errors.xml", 1, [b"line 3, column 3: <lone_end_tag", b"taken: no"]),
    (work / "empty.xml", 1, [b"empty file"]),
    (work / "none.xml", 2, [b"cannot open"]),
]
failed = 0
for path, code, needles in cases:
    command = ([args.wine] if args.wine else []) + [args.exe, str(path)]
    result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=120)
    output = result.stdout
    ok = result.returncode == code and all(n in output for n in needles)
    print(("ok   " if ok else "FAIL ") + "%s: exit %d (want %d)" % (path.name, result.returncode, code))
    if not ok:
        print(output.decode("utf-8", "replace"))
        failed += 1
print("%d passed, %d failed" % (len(cases) - failed, failed))
sys.exit(1 if failed else 0)
