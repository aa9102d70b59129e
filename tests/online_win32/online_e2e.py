#!/usr/bin/env python3
"""The online configuration end to end: the test build of the program under Wine against
real servers on loopback (tests/online_win32/servers.py).

    online_e2e.py GROUP --exe stardust-online-test.exe --driver stardust-driver.exe
                  --probe online-probe.exe --trust trust-ca.exe --wine tools/wine-exec.sh

GROUP is one of: sources, document, upgrade, refused, https, hostile. Run inside tools/wine-session.sh.
Each case starts the program in a directory of its own (with qv.ini switching the log on),
reads its log file, its message log and the pages it opened, closes it and checks that it
ended. Figures (attempt timings) are printed, never asserted."""

import argparse
import os
import re
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import servers  # noqa: E402

REPO = servers.REPO


def gbk(text):
    return text.encode("gbk")


DOC_FULL = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT>\n"
            "  <version>3.52</version>\n"
            "  <message>欢迎使用星尘助手！\n请阅读使用说明。</message>\n"
            "  <softpage>http://127.0.0.1/kr/qv/download.htm</softpage>\n"
            "  <wopenflag>on</wopenflag>\n"
            "  <wopen><first>http://127.0.0.1/p1</first><second>http://127.0.0.1/p2</second>"
            "<third>http://127.0.0.1/p3</third></wopen>\n</ROOT>\n")
PAGES = ["http://127.0.0.1/p1", "http://127.0.0.1/p2", "http://127.0.0.1/p3"]
NOTICE = "欢迎使用星尘助手！\n请阅读使用说明。"
UPGRADE_PAGE = "http://127.0.0.1/kr/qv/get-3.6.htm"
DOC_UPGRADE = ("<ROOT><version>3.6</version><message>新版本 3.6 已发布</message>"
               "<softpage>%s</softpage><wopenflag>on</wopenflag>"
               "<wopen><a>http://127.0.0.1/p1</a><b>http://127.0.0.1/p2</b><c>http://127.0.0.1/p3</c></wopen>"
               "</ROOT>" % UPGRADE_PAGE)
DOC_ORDER = ("<ROOT><message>这条消息在版本之前</message><version>3.52</version>"
             "<softpage>http://127.0.0.1/s</softpage><wopen></wopen></ROOT>")
DOC_TWO_ROOTS = "<ROOT><version>9.9</version></ROOT><ROOT/>"

CURRENT = gbk("当前版本是最新版本!\r\n")
FAILED = gbk("连接服务器失败，请检查你的网络..\r\n")
OVER = b"krFunc over\r\n"
PAGES_LINE = gbk("成功连接至服务器，请阅读以上收到的最新提示消息。\r\n")
UPGRADE_LOG = gbk("本软件需要升级才能继续使用，因为软件已有新版本!\r\n请确认后进入如下所示的官方下载页面下载最新版软件!\r\n"
                  "最新版软件下载地址: \r\n") + UPGRADE_PAGE.encode()
NO_OPEN = b"updata true so no open \r\n"

STAMP = re.compile(rb"\[\d{4}\.\d\d\.\d\d-\d\d:\d\d:\d\d\]:")
failures = []
URL = servers.url


def lines(text):
    """Line ends as the controls give them back ("\r\r\n", "\r\n", "\r" or "\n") made alike."""
    return text.replace(b"\r\r\n", b"\n").replace(b"\r\n", b"\n").replace(b"\r", b"\n")


def quoted(url):
    """The second opening's argument: the address in quotes."""
    return '"%s"' % url


def refusal(url):
    return b"refused to open [" + url.encode() + b"]: not a web address\r\n"


def check(condition, what):
    print(("   ok   " if condition else "   FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


class Program:
    """One run of the test build in a directory of its own."""

    def __init__(self, args, workdir, name, sources):
        self.args = args
        self.dir = pathlib.Path(workdir) / name
        self.dir.mkdir()
        self.exe = self.dir / "stardust.exe"
        shutil.copy(args.exe, self.exe)
        (self.dir / "qv.ini").write_bytes(b"[config]\r\nflog=on\r\n")
        self.shell_log = self.dir / "opened.txt"
        env = dict(os.environ)
        env["STARDUST_TEST_CONFIG_SOURCES"] = " ".join(sources)
        env["STARDUST_TEST_SHELL_LOG"] = "Z:" + str(self.shell_log).replace("/", "\\")
        self.started = time.time()
        self.process = subprocess.Popen([args.wine, str(self.exe)], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.tool(args.driver, "wait-main", "60", timeout=90)[0] != 0:
            self.kill()
            raise RuntimeError("the main window of %s did not appear" % name)

    def tool(self, exe, *arguments, timeout=30):
        # Output through a file, not a pipe: Wine's helper processes started by this call
        # inherit its descriptors and would hold a pipe open long after the tool ended.
        with tempfile.TemporaryFile() as output:
            result = subprocess.run([self.args.wine, exe] + list(arguments), stdout=output,
                                    stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=timeout)
            output.seek(0)
            return result.returncode, output.read()

    def log(self):
        path = self.dir / "qvKrLog.txt"
        return path.read_bytes() if path.exists() else b""

    def records(self):
        """Log records without their time stamps."""
        return STAMP.split(self.log())[1:]

    def seconds_between(self, first, last):
        """Seconds between two records by their stamps (whole seconds)."""
        log = self.log()
        stamps = [m for m in STAMP.finditer(log)]
        times = {}
        for i, m in enumerate(stamps):
            end = stamps[i + 1].start() if i + 1 < len(stamps) else len(log)
            text = log[m.end():end]
            h, mi, sec = (int(x) for x in m.group()[12:20].decode().split(":"))
            times.setdefault(text, h * 3600 + mi * 60 + sec)
        if first in times and last in times:
            return (times[last] - times[first]) % 86400
        return "?"

    def wait_log(self, needle, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if needle in self.log():
                return time.time() - self.started
            if self.process.poll() is not None:
                break
            time.sleep(0.25)
        return None

    def message_log(self):
        return lines(self.tool(self.args.driver, "log")[1])

    def opened(self):
        if not self.shell_log.exists():
            return []
        return [line.split("\t") for line in self.shell_log.read_text(errors="replace").splitlines()]

    def close(self):
        self.tool(self.args.probe, "close-main")
        return self.wait_exit(20)

    def wait_exit(self, seconds):
        started = time.time()
        try:
            self.process.wait(seconds)
            return time.time() - started
        except subprocess.TimeoutExpired:
            return None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.kill()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def fetched(program, seconds=60):
    """Waits for the end of the fetch: success (a current or newer version) or failure."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        log = program.log()
        if CURRENT in log or OVER in log or UPGRADE_LOG in log:
            return True
        if program.process.poll() is not None:
            print("   the program ended early (exit code %s)" % program.process.returncode)
            return False
        time.sleep(0.25)
    return False


def closed_promptly(program, what):
    took = program.close()
    check(took is not None, "%s: the program ends when its window closes (%s s)" % (
        what, "%.1f" % took if took is not None else "no end"))
    return took


def run_sources(args, workdir):
    nginx = servers.Nginx(workdir)
    try:
        port = nginx.port
        down = servers.free_port()  # nothing listens there

        print("== primary answers 404 x12, mirror 1 answers 302 (not followed), mirror 2 serves")
        nginx.serve("mirror", DOC_FULL.encode())
        sources = [URL(port["missing"]), URL(port["redirect"]), URL(port["mirror"]), URL(port["trap"])]
        with Program(args, workdir, "fallback", sources) as program:
            check(fetched(program), "fetch ended")
            check(nginx.requests("missing") == 12, "12 attempts on the primary (server counted %d)" %
                  nginx.requests("missing"))
            check(nginx.requests("redirect") == 1, "1 attempt on mirror 1 (server counted %d)" %
                  nginx.requests("redirect"))
            check(nginx.requests("trap") == 0, "the redirect was not followed")
            check(nginx.requests("mirror") == 1, "1 attempt on mirror 2")
            records = program.records()
            check(CURRENT in records, "the log says the version is current")
            check(lines(gbk(NOTICE)) in program.message_log(), "the UTF-8 Chinese notice shows in GBK in the message log")
            page_records = [r for r in records if r.rstrip(b"\r\n").decode("latin-1") in PAGES]
            check(page_records == [p.encode() + b"\r\n" for p in PAGES], "three pages in document order")
            check(PAGES_LINE in records, "the pages line is logged")
            closed_promptly(program, "fallback")
            opened = program.opened()
            check(len(opened) == 2 and opened[0][0] in PAGES and opened[1] == ["iexplore.exe", quoted(opened[0][0])],
                  "exactly one random page opened at exit, in both browsers: %r" % opened)
            chosen = [r for r in program.records() if r.startswith(b"OpenUrlList size 3 id ")]
            check(len(chosen) == 1 and opened and chosen[0].endswith(b"[" + opened[0][0].encode() + b"]\r\n"),
                  "the choice is logged: %r" % chosen)

        print("== every source down or failing: 15 failed attempts")
        nginx.reset_counts()
        sources = [URL(down), URL(down), URL(port["broken"]), URL(down)]
        with Program(args, workdir, "all-down", sources) as program:
            check(fetched(program), "fetch ended")
            records = program.records()
            check(FAILED in records and OVER in records, "failure records in the log")
            check(nginx.requests("broken") == 1, "1 attempt on mirror 2 (500)")
            print("   figure: 15 attempts (14 refused connections, one 500) took %s s by the log's clock" %
                  program.seconds_between(b"c\r\n", OVER))
            check(program.message_log().find(FAILED) < 0, "the user is told nothing")
            closed_promptly(program, "all down")
            check(b"n_wopenflag off 0\r\n" in program.records(), "no page list: n_wopenflag off 0")
            check(program.opened() == [], "no page opened")

        print("== two top-level elements on the primary fail every attempt there")
        nginx.reset_counts()
        nginx.serve("primary", DOC_TWO_ROOTS.encode())
        nginx.serve("mirror", DOC_FULL.encode())
        sources = [URL(port["primary"]), URL(port["mirror"]), URL(down), URL(down)]
        with Program(args, workdir, "two-roots", sources) as program:
            check(fetched(program), "fetch ended")
            check(nginx.requests("primary") == 12, "12 failed attempts on the primary (%d)" %
                  nginx.requests("primary"))
            check(nginx.requests("mirror") == 1, "mirror 1 serves")
            check(b"9.9\r\n" not in program.records() and CURRENT in program.records(),
                  "the ill-formed document gave nothing")
            closed_promptly(program, "two roots")
    finally:
        nginx.stop()


def run_document(args, workdir):
    nginx = servers.Nginx(workdir)
    try:
        print("== message before version, empty wopen, no switch")
        nginx.serve("primary", DOC_ORDER.encode())
        down = servers.url(servers.free_port())
        sources = [URL(nginx.port["primary"]), down, down, down]
        with Program(args, workdir, "order", sources) as program:
            check(fetched(program), "fetch ended")
            records = program.records()
            check(CURRENT in records, "no upgrade: the version is current")
            check(gbk("这条消息在版本之前") not in program.message_log(),
                  "the message before the version is not seen")
            check(PAGES_LINE not in records, "an empty wopen logs no pages line")
            closed_promptly(program, "order")
            check(b"n_wopenflag off 0\r\n" in program.records(), "switch absent: n_wopenflag off 0")
            check(program.opened() == [], "no page opened")

        print("== the packaged sample document, switch off with two pages")
        nginx.serve("primary", (REPO / "packaging" / "server" / "CONFIG.xml").read_bytes())
        sources = [URL(nginx.port["primary"]), down, down, down]
        with Program(args, workdir, "sample", sources) as program:
            check(fetched(program), "fetch ended")
            check(CURRENT in program.records(), "the sample is current")
            check(gbk("欢迎使用星尘助手！") in program.message_log(), "the sample notice shows")
            closed_promptly(program, "sample")
            check(b"n_wopenflag off 2\r\n" in program.records(), "switch off: n_wopenflag off 2")
            check(program.opened() == [], "no page opened")
    finally:
        nginx.stop()


def run_upgrade(args, workdir):
    nginx = servers.Nginx(workdir)
    try:
        nginx.serve("primary", DOC_UPGRADE.encode())
        down = servers.url(servers.free_port())
        for key in ("ok", "esc", "close"):
            print("== forced upgrade, answered with %s" % key)
            sources = [URL(nginx.port["primary"]), down, down, down]
            with Program(args, workdir, "upgrade-" + key, sources) as program:
                check(fetched(program), "fetch ended")
                dialog = b""
                deadline = time.time() + 15
                while time.time() < deadline:
                    code, dialog = program.tool(args.probe, "upgrade-dialog")
                    if code == 0:
                        break
                    time.sleep(0.5)
                dialog = lines(dialog)
                shown = dialog.split(b"\n")
                notice = lines(gbk("本软件需要升级才能继续使用，因为软件已有新版本!\n请确认后进入如下所示的官方下载页面下载最新版软件!"))
                check(dialog.startswith(notice + b"\n"), "dialog 264 shows the notice: %r" % shown[:2])
                flat = dialog.replace(b"\n", b"")  # the edit box may add soft line breaks
                check(gbk("最新版软件下载地址: ") + UPGRADE_PAGE.encode() in flat,
                      "the address box shows the download page")
                check(b"owner=1" in dialog, "the dialog belongs to the main window")
                shown_log = program.message_log()
                check(lines(UPGRADE_LOG) in shown_log, "the notice is in the message log: %r" % shown_log[-200:])
                check(program.opened() == [[UPGRADE_PAGE, ""], ["iexplore.exe", quoted(UPGRADE_PAGE)]],
                      "the download page opened twice: %r" % program.opened())
                # The link opens its target through the same seam (the flag does not stop a click).
                program.tool(args.probe, "upgrade-link")
                deadline = time.time() + 10
                while len(program.opened()) < 4 and time.time() < deadline:
                    time.sleep(0.2)
                check(program.opened()[2:] == [[UPGRADE_PAGE, ""], ["iexplore.exe", quoted(UPGRADE_PAGE)]],
                      "the link opens the download page: %r" % program.opened()[2:])
                program.tool(args.probe, "upgrade-answer", key)
                took = program.wait_exit(20)
                check(took is not None, "the answer %s ends the program (%s s)" % (
                    key, "%.1f" % took if took is not None else "no end"))
                records = program.records()
                check(NO_OPEN in records, "no random page at that exit: 'updata true so no open'")
                check(not any(r.startswith(b"OpenUrlList") for r in records) or NO_OPEN in records,
                      "the random choice did not open")
                check(len(program.opened()) == 4, "nothing opened at exit")
    finally:
        nginx.stop()


# Addresses a party answering for a configuration server could send: programs, shares, files.
BAD_PAGES = ["C:\\Windows\\System32\\cmd.exe", "\\\\127.0.0.1\\share\\mailto.exe", "file:///c:/windows/notepad.exe"]
DOC_BAD_EXIT = ("<ROOT><version>3.52</version><message>m</message><softpage>cmd</softpage>"
                "<wopenflag>on</wopenflag><wopen><a>%s</a></wopen></ROOT>")
DOC_BAD_UPGRADE = ("<ROOT><version>3.6</version><message>m</message><softpage>%s</softpage>"
                   "<wopenflag>on</wopenflag><wopen><a>%s</a><b>%s</b><c>%s</c></wopen></ROOT>")


def run_refused(args, workdir):
    nginx = servers.Nginx(workdir)
    try:
        down = servers.url(servers.free_port())
        for page in BAD_PAGES:
            print("== page list entry %s: chosen at exit, not opened" % page)
            nginx.serve("primary", (DOC_BAD_EXIT % page).encode())
            sources = [URL(nginx.port["primary"]), down, down, down]
            with Program(args, workdir, "exit-%d" % BAD_PAGES.index(page), sources) as program:
                check(fetched(program), "fetch ended")
                closed_promptly(program, "bad page")
                records = program.records()
                check(any(r.startswith(b"OpenUrlList size 1 id 0 [") for r in records), "the page was chosen")
                check(refusal(page) in records, "the log names the refused address")
                check(program.opened() == [], "nothing opened: %r" % program.opened())

        for n, page in enumerate(BAD_PAGES):
            print("== forced upgrade whose download page is %s" % page)
            nginx.serve("primary", (DOC_BAD_UPGRADE % ((page,) + tuple(BAD_PAGES))).encode())
            sources = [URL(nginx.port["primary"]), down, down, down]
            with Program(args, workdir, "upgrade-%d" % n, sources) as program:
                check(program.wait_log(gbk("最新版软件下载地址: \r\n") + page.encode(), 60) is not None,
                      "the upgrade notice names the address")
                deadline = time.time() + 15
                while time.time() < deadline and program.tool(args.probe, "upgrade-dialog")[0] != 0:
                    time.sleep(0.5)
                check(program.tool(args.probe, "upgrade-dialog")[0] == 0, "the upgrade notice still shows")
                program.tool(args.probe, "upgrade-link")
                time.sleep(1.5)
                program.tool(args.probe, "upgrade-answer", "ok")
                check(program.wait_exit(20) is not None, "confirming still ends the program")
                records = program.records()
                check(records.count(refusal(page)) == 2, "the page and the link were refused (logged twice)")
                check(NO_OPEN in records, "no random page at that exit")
                check(program.opened() == [], "nothing opened: %r" % program.opened())
    finally:
        nginx.stop()


def tls_document(name):
    return ("<ROOT><version>3.52</version><message>TLS-%s</message></ROOT>" % name).encode()


def run_https(args, workdir):
    """Sources over HTTPS: the test authority is trusted inside the test prefix only. A server
    whose certificate comes from an unknown authority, has expired or names another host fails
    its attempt and the next source is asked."""
    authority = servers.TestAuthority(workdir)
    nginx = servers.TlsNginx(workdir, authority, {name: tls_document(name) for name in authority.CASES})
    ca = "Z:" + str(authority.dir / "ca.der").replace("/", "\\")
    trusted = False
    try:
        code = subprocess.run([args.wine, args.trust, "add", ca], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60).returncode
        trusted = check(code == 0, "the test authority is trusted inside the test prefix")
        print("== unknown authority x12, expired, another host's name, then a good certificate")
        sources = [nginx.url("unknown"), nginx.url("expired"), nginx.url("wrongname"), nginx.url("good")]
        with Program(args, workdir, "https", sources) as program:
            check(fetched(program), "fetch ended")
            shown = program.message_log()
            check(b"TLS-good" in shown, "the document of the good server shows")
            for name in ("unknown", "expired", "wrongname"):
                check(b"TLS-" + name.encode() not in shown, "nothing taken from the %s certificate" % name)
                check(nginx.requests(name) == 0, "no request got through to the %s server" % name)
            check(nginx.requests("good") == 1, "one request to the good server")
            check(CURRENT in program.records(), "the version is current")
            closed_promptly(program, "https")

        print("== the same good server once its authority is no longer trusted")
        code = subprocess.run([args.wine, args.trust, "remove", ca], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60).returncode
        trusted = not check(code == 0, "the test authority is removed again")
        sources = [nginx.url("good")] * 4
        with Program(args, workdir, "https-untrusted", sources) as program:
            check(fetched(program), "fetch ended")
            check(FAILED in program.records(), "every attempt failed")
            check(nginx.requests("good") == 1, "no further request got through")
            closed_promptly(program, "https untrusted")
    finally:
        if trusted:
            subprocess.run([args.wine, args.trust, "remove", ca], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        nginx.stop()


# Header lines that carry nothing about the player: the protocol's own and the program's name.
PLAIN_HEADERS = {"host", "user-agent", "connection", "cache-control", "pragma", "accept", "accept-encoding",
                 "accept-language"}


def check_request(head):
    """What the user guide says a request sends: a GET of the document with the program's name
    and version as User-Agent, no cookie, no body, nothing else of substance."""
    version = re.search(r"project\(stardust VERSION (\d+\.\d+)", (REPO / "CMakeLists.txt").read_text()).group(1)
    request, _, rest = head.partition(b"\r\n\r\n")
    line, *fields = request.decode("latin-1").split("\r\n")
    headers = {}
    for field in fields:
        name, _, value = field.partition(":")
        headers[name.strip().lower()] = value.strip()
    check(line == "GET %s HTTP/1.1" % servers.PATH, "the request line: %r" % line)
    check(headers.get("user-agent") == "qv/" + version, "User-Agent qv/%s: %r" % (version, headers.get("user-agent")))
    check(set(headers) <= PLAIN_HEADERS and "cookie" not in headers and rest == b"",
          "no other header and no body: %r" % sorted(headers))


def run_hostile(args, workdir):
    hostile = servers.Hostile(slow_limit=60)
    nginx = servers.Nginx(workdir)
    try:
        port = hostile.port
        print("== reset mid-body x12, 10 MB body, 1 byte a second, then invalid UTF-8")
        sources = [URL(port["reset"]), URL(port["big"]), URL(port["slow"]), URL(port["badutf8"])]
        with Program(args, workdir, "hostile", sources) as program:
            check(fetched(program, 90), "fetch ended")
            check(hostile.counts["reset"] == 12, "12 attempts against the reset (%d)" % hostile.counts["reset"])
            check(hostile.counts["big"] == 1 and hostile.counts["slow"] == 1 and hostile.counts["badutf8"] == 1,
                  "one attempt on each mirror: %r" % hostile.counts)
            check(CURRENT in program.records(), "the invalid UTF-8 document was taken")
            check(gbk("bad ?? bytes ?(") in program.message_log(), "malformed bytes show as '?'")
            arrivals = hostile.arrivals
            print("   figure: 12 attempts against the reset took %.1f s" % (arrivals["big"][0] - arrivals["reset"][0]))
            print("   figure: the 10 MB answer took %.2f s until the next source was asked" %
                  (arrivals["slow"][0] - arrivals["big"][0]))
            print("   figure: the 1 byte/s answer was given up after %.1f s" %
                  (arrivals["badutf8"][0] - arrivals["slow"][0]))
            closed_promptly(program, "hostile")

        print("== not XML x12, a server that answers nothing, one that never connects, then a byte-order mark")
        sources = [URL(port["notxml"]), URL(port["stall"]), URL(hostile.blackhole()), URL(port["bom"])]
        with Program(args, workdir, "bom", sources) as program:
            check(fetched(program), "fetch ended")
            check(hostile.counts["notxml"] == 12, "12 attempts against a body that is not XML")
            check(hostile.counts["stall"] == 1, "one attempt against the silent server")
            check(hostile.counts["bom"] == 1, "the document with a byte-order mark was taken")
            print("   figure: the silent server was given up after %.1f s" % hostile.durations["stall"][0])
            print("   figure: the connection that never completes was given up after %.1f s" %
                  (hostile.arrivals["bom"][0] - hostile.ends["stall"][0]))
            check(gbk("星尘") in program.message_log(), "its notice shows")
            closed_promptly(program, "bom")
            check_request(hostile.heads["bom"][0])

        print("== the window closes while the primary sends 1 byte a second")
        before = hostile.counts["slow"]
        sources = [URL(port["slow"])] * 4
        with Program(args, workdir, "slow-exit", sources) as program:
            deadline = time.time() + 30
            while hostile.counts["slow"] == before and time.time() < deadline:
                time.sleep(0.2)
            check(hostile.counts["slow"] > before, "the download is under way")
            time.sleep(2)
            took = closed_promptly(program, "slow download")
            if took is not None:
                print("   figure: exit took %.2f s with the download under way" % took)
    finally:
        hostile.stop()
        nginx.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=["sources", "document", "upgrade", "refused", "https", "hostile"])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--trust", help="trust-ca.exe (the https group)")
    parser.add_argument("--wine", default=str(REPO / "tools" / "wine-exec.sh"))
    args = parser.parse_args()
    workdir = tempfile.mkdtemp(prefix="online-e2e-")
    try:
        globals()["run_" + args.group](args, workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
