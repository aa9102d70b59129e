#!/usr/bin/env python3
"""The user guide as a reader's browser shows it: the page built as the package builds it
(guide_html.py: the HTML and its picture folder), opened from disk in headless Chromium at
1280 and 800 pixels wide, and the rendered result checked:

- every picture loaded at its file's natural size (not zero), and the windows in rows of
  pictures (the main window beside the table) shown at their natural size, so their text is
  as readable as on the screen;
- nothing wider than the window (no horizontal scrolling), and the short labels in the first
  column of the settings tables on one line;
- the heading's Chinese text drawn with a font that has Chinese characters;
- no link or request to the network: every request the page made was for a local file,
  every link goes to a section of the page, and every such section exists.

    test_guide_browser.py OUT_DIR [--values build_values.h]

OUT_DIR receives the page (OUT_DIR/page/) and one screenshot, OUT_DIR/guide-1280.png.
Chromium runs with a fresh profile, without the network services that it would start on its
own; it is driven over its DevTools pipe (Python's standard library only).
Ends with "guide browser tests: N passed, M failed" and a non-zero exit code on any failure.
"""
import base64
import json
import select
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import guide_html  # noqa: E402

GUIDE = HERE.parent / "docs" / "用户指南.md"
WIDTHS = (1280, 800)
HEIGHT = 900
SHOT_WIDTH = 1280
SHOT_HEIGHT = 1600
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-extensions", "--disable-default-apps", "--mute-audio", "--hide-scrollbars",
         "--remote-debugging-pipe"]

passed = 0
failed = 0


def check(condition, what):
    global passed, failed
    if condition:
        passed += 1
        print("ok: " + what)
    else:
        failed += 1
        print("FAILED: " + what)


class Browser:
    """Headless Chromium over --remote-debugging-pipe: it reads commands on descriptor 3 and
    writes answers and events on descriptor 4, each a JSON text ended by a NUL byte."""

    def __init__(self, profile, deadline):
        self.deadline = deadline
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def descriptors():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.process = subprocess.Popen(
            ["chromium"] + FLAGS + ["--user-data-dir=" + str(profile), "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=descriptors, pass_fds=(3, 4), close_fds=True)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session is not None:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._receive()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method, session):
        while True:
            for k, event in enumerate(self.events):
                if event.get("method") == method and event.get("sessionId") == session:
                    return self.events.pop(k)
            self.events.append(self._receive())

    def _receive(self):
        while b"\0" not in self.buffer:
            if time.time() > self.deadline:
                raise TimeoutError("the browser did not answer in time")

            ready = select.select([self.from_browser], [], [], 1.0)[0]
            if ready:
                data = os.read(self.from_browser, 1 << 20)
                if not data:
                    raise RuntimeError("the browser ended")
                self.buffer += data
        text, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(text)

    def close(self):
        try:
            self.send("Browser.close")
        except (OSError, RuntimeError, TimeoutError):
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


# Runs in the page after it loaded: everything the checks need, as one JSON value.
MEASURE = r"""
(async () => {
  const pictures = Array.from(document.images);
  await Promise.all(pictures.map(p => p.decode().catch(() => null)));
  const view = document.documentElement.clientWidth;
  const wide = [];
  for (const e of document.body.querySelectorAll("*")) {
    const r = e.getBoundingClientRect();
    if (r.width > 0 && (r.right > view + 0.5 || r.left < -0.5)) wide.push(e.tagName + ":" + (e.textContent || e.src || "").slice(0, 40));
  }
  const lines = e => {
    const range = document.createRange();
    range.selectNodeContents(e);
    return new Set(Array.from(range.getClientRects()).filter(r => r.width > 0).map(r => Math.round(r.top))).size;
  };
  const labels = [];
  for (const t of document.querySelectorAll("table.labels")) {
    for (const row of t.rows) labels.push([row.cells[0].textContent, lines(row.cells[0])]);
  }
  const rows = [];
  for (const p of document.querySelectorAll("p.pictures")) {
    const imgs = Array.from(p.querySelectorAll("img"));
    if (imgs.length < 2) continue;
    const widest = imgs.reduce((a, b) => (b.naturalWidth > a.naturalWidth ? b : a));
    const tops = new Set(imgs.map(i => Math.round(i.getBoundingClientRect().top)));
    rows.push({others: imgs.filter(i => i !== widest).map(i => [i.getAttribute("src"), i.naturalWidth, i.getBoundingClientRect().width - 2]),
               sideBySide: tops.size === 1});
  }
  return {
    view: view,
    scrollWidth: document.documentElement.scrollWidth,
    pictures: pictures.map(p => ({src: p.getAttribute("src"), url: p.currentSrc, complete: p.complete,
                                  naturalWidth: p.naturalWidth, naturalHeight: p.naturalHeight,
                                  width: Number(p.getAttribute("width")), height: Number(p.getAttribute("height"))})),
    wide: wide.slice(0, 10),
    links: Array.from(document.querySelectorAll("[href]")).map(a => a.getAttribute("href")),
    sources: Array.from(document.querySelectorAll("[src]")).map(a => a.src),
    ids: Array.from(document.querySelectorAll("[id]")).map(e => e.id),
    resources: performance.getEntriesByType("resource").map(r => r.name),
    labels: labels,
    rows: rows,
  };
})()
"""


def chinese_fonts():
    """Font families that fontconfig says cover Chinese."""
    try:
        out = subprocess.run(["fc-list", ":lang=zh", "family"], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return set()
    return {name.strip() for line in out.splitlines() for name in line.split(",") if name.strip()}


def run(out, values):
    page_dir = out / "page"
    if page_dir.exists():
        shutil.rmtree(page_dir)
    page_dir.mkdir(parents=True)
    page = page_dir / "用户指南.html"
    names = guide_html.write_page(GUIDE, page, values)
    expected = GUIDE.read_text(encoding="utf-8").count("![")
    url = page.as_uri()
    profile = pathlib.Path(tempfile.mkdtemp(prefix="guide-browser-"))
    browser = Browser(profile, time.time() + 120)
    try:
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Network", "Runtime", "DOM", "CSS"):
            browser.send(domain + ".enable", session=session)
        for width in WIDTHS:
            print("== the page at %d px" % width)
            browser.send("Emulation.setDeviceMetricsOverride",
                         {"width": width, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False}, session)
            browser.events.clear()
            browser.send("Page.navigate", {"url": url}, session)
            browser.wait_event("Page.loadEventFired", session)
            requests = [e["params"]["request"]["url"] for e in browser.events
                        if e.get("method") == "Network.requestWillBeSent" and e.get("sessionId") == session]
            result = browser.send("Runtime.evaluate", {"expression": MEASURE, "awaitPromise": True,
                                                       "returnByValue": True}, session)
            if "exceptionDetails" in result:
                raise RuntimeError("the measuring script failed: %s" % result["exceptionDetails"])
            m = result["result"]["value"]

            check(len(m["pictures"]) == expected and expected > 0,
                  "%d pictures on the page (%d in the guide)" % (len(m["pictures"]), expected))
            bad = [p["src"] for p in m["pictures"]
                   if not p["complete"] or p["naturalWidth"] == 0 or
                   (p["naturalWidth"], p["naturalHeight"]) != (p["width"], p["height"])]
            check(not bad, "every picture loaded at its natural size: %s" % (bad or "all"))
            check(sorted({p["src"].split("/", 1)[-1] for p in m["pictures"]}) == names,
                  "the pictures are the files beside the page")
            check(m["scrollWidth"] <= m["view"] and not m["wide"],
                  "no horizontal overflow (page %d px in a view of %d px): %s" % (m["scrollWidth"], m["view"], m["wide"]))
            broken = [l for l in m["labels"] if l[1] != 1]
            check(m["labels"] and not broken, "short labels of the first column on one line: %s" % (broken or "all"))
            squeezed = [o for r in m["rows"] for o in r["others"] if abs(o[2] - o[1]) > 0.5]
            check(m["rows"] and not squeezed and all(r["sideBySide"] for r in m["rows"]),
                  "windows beside the table at their natural size, side by side: %s" % (squeezed or "all"))
            outside = [r for r in requests + m["resources"] + m["sources"] if not r.startswith("file:")]
            check(requests and not outside, "only local files asked for (%d requests): %s" % (len(requests), outside or "none else"))
            foreign = [l for l in m["links"] if not l.startswith("#") or l[1:] not in m["ids"]]
            check(m["links"] and not foreign, "%d links, each to a section of the page: %s" % (len(m["links"]), foreign or "all"))

            if width == SHOT_WIDTH:
                document = browser.send("DOM.getDocument", session=session)["root"]["nodeId"]
                heading = browser.send("DOM.querySelector", {"nodeId": document, "selector": "h1"}, session)["nodeId"]
                fonts = browser.send("CSS.getPlatformFontsForNode", {"nodeId": heading}, session)["fonts"]
                used = {f["familyName"] for f in fonts}
                check(used & chinese_fonts(), "the heading's Chinese drawn with a Chinese font: %s" % sorted(used))
                browser.send("Emulation.setDeviceMetricsOverride",
                             {"width": SHOT_WIDTH, "height": SHOT_HEIGHT, "deviceScaleFactor": 1, "mobile": False}, session)
                shot = browser.send("Page.captureScreenshot", {"format": "png"}, session)["data"]
                (out / "guide-1280.png").write_bytes(base64.b64decode(shot))
                print("   screenshot: %s" % (out / "guide-1280.png"))
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def main(argv):
    args = list(argv)
    values = None
    if "--values" in args:
        k = args.index("--values")
        if k + 1 >= len(args):
            raise SystemExit("usage: test_guide_browser.py OUT_DIR [--values build_values.h]")
        values = guide_html.read_values(args[k + 1])
        del args[k:k + 2]
    # An option it does not know (--help, say) is no folder to fill with a page.
    if len(args) != 1 or args[0].startswith("-"):
        raise SystemExit("usage: test_guide_browser.py OUT_DIR [--values build_values.h]")
    if shutil.which("chromium") is None:
        raise SystemExit("test_guide_browser: chromium not found (tools/setup.sh installs it)")
    out = pathlib.Path(args[0]).resolve()
    out.mkdir(parents=True, exist_ok=True)
    try:
        run(out, values)
    except (RuntimeError, TimeoutError, OSError) as error:
        check(False, "the browser run: %s" % error)
    print("guide browser tests: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
