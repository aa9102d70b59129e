#!/usr/bin/env python3
"""Splits a perf profile of the running assistant (tools/reliability.sh profile) by where the
CPU went: the assistant's user-interface thread (the overlay's painting, the panel), its vision
thread (screen capture, window checks, and the program's own recognition code), other threads,
and the processes outside it (X server, wineserver).

    perf script -F comm,pid,tid,period,ip,dso | profile_split.py ASSISTANT_PID SECONDS PASSES

Prints, for each, its share of one core and its CPU per pass, with its five largest modules.
"""
import collections
import re
import sys

LINE = re.compile(r"\s*(.+?)\s+(\d+)/(\d+)\s+(\d+)\s+[0-9a-f]+\s+\((.*)\)\s*$")


def main():
    app, seconds, passes = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
    ns = collections.Counter()
    modules = collections.defaultdict(collections.Counter)
    for line in sys.stdin:
        m = LINE.match(line)
        if not m:
            continue
        comm, pid, tid, period, dso = m.group(1), int(m.group(2)), int(m.group(3)), int(m.group(4)), m.group(5)
        who = ("ui" if tid == pid else "thread %d" % tid) if pid == app else comm
        module = dso.rsplit("/", 1)[-1]
        # The program's own PE code: perf knows no symbols of it and names it by its file or
        # as anonymous code.
        if pid == app and (module.lower().endswith(".exe") or "JIT" in dso or module.startswith("perf-")):
            module = "(the program's own code)"
        ns[who] += period
        modules[who][module] += period
    threads = sorted((w for w in ns if w.startswith("thread ")), key=lambda w: -ns[w])
    vision = threads[0] if threads else None
    names = {"ui": "assistant: user-interface thread (overlay painting, panel)"}
    if vision:
        names[vision] = "assistant: vision thread (capture, window checks, recognition)"
    for w in threads[1:]:
        names[w] = "assistant: other thread %s" % w.split()[1]
    outside = sorted(w for w in ns if w != "ui" and not w.startswith("thread "))
    for w in outside:
        names[w] = "outside: %s" % w

    def share(v):
        return 100.0 * v / 1e9 / seconds

    def per_pass(v):
        return v / 1e6 / passes if passes > 0 else float("nan")

    print("profile: %-62s %8s %10s" % ("where", "% core", "ms/pass"))
    for w in ["ui"] + threads + outside:
        if w not in ns:
            continue
        print("profile: %-62s %8.2f %10.2f" % (names[w], share(ns[w]), per_pass(ns[w])))
        for module, v in modules[w].most_common(5):
            print("profile:     %-58s %8.2f %10.2f" % (module, share(v), per_pass(v)))
    own = modules[vision]["(the program's own code)"] if vision else 0
    print("profile: all %.2f %% of one core, %.2f ms a pass; the program's own code on the vision thread %.3f ms a pass"
          % (share(sum(ns.values())), per_pass(sum(ns.values())), per_pass(own)))


if __name__ == "__main__":
    main()
