"""Loopback servers for the online configuration tests: nginx with a generated configuration
(the packaged site serving CONFIG.xml, a redirect, a 404, a 500, a redirect target that must
never be asked) and a hostile server for what nginx will not do. Every server listens on
127.0.0.1 only, on ports free when the test starts, and is stopped by the test."""

import pathlib
import select
import socket
import socketserver
import subprocess
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parents[1]
SITE = REPO / "packaging" / "server" / "stardust-config.conf"
PATH = "/kr/qv/CONFIG.xml"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_nginx(folder, servers, probe_port):
    """nginx in the foreground as this user, with `servers` (server blocks) in its http block
    and everything it writes inside `folder`; returns once `probe_port` accepts connections."""
    temp = "".join("%s_temp_path %s;\n" % (kind, folder / kind)
                   for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    conf = folder / "nginx.conf"
    conf.write_text(
        "daemon off;\nmaster_process off;\nworker_processes 1;\npid %s;\nerror_log %s;\n"
        "events { worker_connections 64; }\nhttp {\n%saccess_log off;\n%s\n}\n" % (
            folder / "nginx.pid", folder / "error.log", temp, "\n".join(servers)))
    process = subprocess.Popen(["nginx", "-p", str(folder), "-c", str(conf)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", probe_port), timeout=1).close()
            return process
        except OSError:
            time.sleep(0.1)
    stop_process(process)
    raise RuntimeError("nginx did not start: " + (folder / "error.log").read_text())


def stop_process(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def url(port):
    return "http://127.0.0.1:%d%s" % (port, PATH)


class Nginx:
    """nginx in the foreground as this user. Servers: primary (the packaged site), mirror
    (same site, its own root), redirect (302 to trap), missing (404), broken (500), trap."""

    NAMES = ("primary", "mirror", "redirect", "missing", "broken", "trap")

    def __init__(self, workdir):
        self.dir = pathlib.Path(workdir) / "nginx"
        self.dir.mkdir(parents=True)
        self.port = {name: free_port() for name in self.NAMES}
        site = SITE.read_text()
        assert "listen 80;" in site and "root /srv/stardust;" in site
        servers = []
        for name in ("primary", "mirror"):
            (self.dir / name / "kr" / "qv").mkdir(parents=True)
            servers.append(site.replace("listen 80;", "listen 127.0.0.1:%d;\n    access_log %s;" % (
                self.port[name], self.dir / (name + ".log"))).replace(
                "root /srv/stardust;", "root %s;" % (self.dir / name)))
        (self.dir / "trap" / "kr" / "qv").mkdir(parents=True)
        (self.dir / "trap" / "kr" / "qv" / "CONFIG.xml").write_text(
            "<ROOT><version>9.99</version><message>trap</message></ROOT>")
        answers = {
            "redirect": "return 302 %s;" % url(self.port["trap"]),
            "missing": "return 404;",
            "broken": "return 500;",
        }
        for name, answer in answers.items():
            servers.append("server { listen 127.0.0.1:%d; access_log %s; location / { %s } }" % (
                self.port[name], self.dir / (name + ".log"), answer))
        servers.append("server { listen 127.0.0.1:%d; access_log %s; root %s; }" % (
            self.port["trap"], self.dir / "trap.log", self.dir / "trap"))
        for name in self.NAMES:
            (self.dir / (name + ".log")).touch()
        self.process = start_nginx(self.dir, servers, self.port["trap"])

    def serve(self, name, body):
        (self.dir / name / "kr" / "qv" / "CONFIG.xml").write_bytes(body)

    def requests(self, name):
        """Requests the server answered (its access log), counted on the server side."""
        time.sleep(0.2)  # access log lines are written as the request ends
        return len((self.dir / (name + ".log")).read_text().splitlines())

    def reset_counts(self):
        for name in self.NAMES:
            (self.dir / (name + ".log")).write_text("")
        # nginx appends through its own descriptor: truncation is enough.

    def stop(self):
        stop_process(self.process)


VALID_TAIL = b"<ROOT><version>3.52</version><message>" + "星尘".encode("utf-8") + b"</message></ROOT>"


class Hostile:
    """One port per kind of misbehaviour. Each connection reads the request head, is counted,
    and gets its answer. Bounded: a slow answer stops after `slow_limit` seconds, a big one
    after 10 MB, and everything stops with stop()."""

    KINDS = ("reset", "slow", "stall", "big", "notxml", "badutf8", "bom")

    def __init__(self, slow_limit=60):
        self.stopping = threading.Event()
        self.lock = threading.Lock()
        self.counts = {kind: 0 for kind in self.KINDS}
        self.durations = {kind: [] for kind in self.KINDS}
        self.arrivals = {kind: [] for kind in self.KINDS}
        self.ends = {kind: [] for kind in self.KINDS}
        self.heads = {kind: [] for kind in self.KINDS}  # each request as received: line and headers
        self.slow_limit = slow_limit
        self.servers = {}
        self.port = {}
        for kind in self.KINDS:
            server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), self._handler(kind))
            server.daemon_threads = True
            self.servers[kind] = server
            self.port[kind] = server.server_address[1]
            threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()

    def _handler(self, kind):
        outer = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                sock = self.request
                sock.settimeout(10)
                head = b""
                try:
                    while b"\r\n\r\n" not in head and len(head) < 65536:
                        data = sock.recv(4096)
                        if not data:
                            return
                        head += data
                except OSError:
                    return
                started = time.time()
                with outer.lock:
                    outer.counts[kind] += 1
                    outer.arrivals[kind].append(started)
                    outer.heads[kind].append(head)
                try:
                    getattr(outer, "_answer_" + kind)(sock)
                except OSError:
                    pass  # the client went away: expected for the cut-off answers
                with outer.lock:
                    outer.durations[kind].append(time.time() - started)
                    outer.ends[kind].append(time.time())

        return Handler

    @staticmethod
    def _head(length):
        return ("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n"
                "Connection: close\r\n\r\n" % length).encode()

    def _whole(self, sock, body):
        sock.sendall(self._head(len(body)) + body)

    def _answer_reset(self, sock):
        body = b"<ROOT><version>9.9</version><message>" + b"r" * 4000 + b"</message></ROOT>"
        sock.sendall(self._head(len(body)) + body[:300])
        time.sleep(0.2)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        sock.close()  # with a zero linger time: a reset in the middle of the body

    def _answer_slow(self, sock):
        body = b"<ROOT><version>9.9</version><message>" + b"s" * 100000 + b"</message></ROOT>"
        sock.sendall(self._head(len(body)))
        deadline = time.time() + self.slow_limit
        for byte in body:
            if self.stopping.is_set() or time.time() > deadline:
                break
            sock.sendall(bytes([byte]))
            time.sleep(1)

    def _answer_stall(self, sock):
        # Accepts the request and answers nothing at all, until the client gives up.
        deadline = time.time() + self.slow_limit
        while not self.stopping.is_set() and time.time() < deadline:
            if select.select([sock], [], [], 0.1)[0] and not sock.recv(4096):
                break

    def _answer_big(self, sock):
        size = 10 * 1024 * 1024
        block = b"<ROOT><message>" + b"b" * (65536 - 15)
        sock.sendall(self._head(size))
        sent = 0
        while sent < size and not self.stopping.is_set():
            piece = block[:size - sent]
            sock.sendall(piece)
            sent += len(piece)

    def _answer_notxml(self, sock):
        self._whole(sock, b"This is a web page, not the configuration.\n")

    def _answer_badutf8(self, sock):
        self._whole(sock, b"<ROOT><version>3.52</version><message>bad \xff\xfe bytes \xc3(</message></ROOT>")

    def _answer_bom(self, sock):
        self._whole(sock, b"\xef\xbb\xbf" + VALID_TAIL)

    def blackhole(self):
        """A port whose connections never complete: a listener that never accepts, its queue
        filled, so that further connection requests go unanswered. Returns the port."""
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(0)
        self.held = [listener]
        for _ in range(4):
            filler = socket.socket()
            filler.setblocking(False)
            filler.connect_ex(listener.getsockname())
            self.held.append(filler)
        time.sleep(0.2)
        return listener.getsockname()[1]

    def stop(self):
        self.stopping.set()
        for held in getattr(self, "held", []):
            held.close()
        for server in self.servers.values():
            server.shutdown()
            server.server_close()


class TestAuthority:
    """Certificates for the HTTPS tests, made with the openssl command in `workdir`: a test
    authority (ca.der, to be trusted inside the test's Wine prefix only), an authority nobody
    trusts, and one server certificate per case:
      good       by the test authority, for localhost and 127.0.0.1, valid now;
      unknown    by the untrusted authority, otherwise like good;
      expired    by the test authority, valid only in 2020;
      wrongname  by the test authority, for another host name."""

    CASES = ("good", "unknown", "expired", "wrongname")

    def __init__(self, workdir):
        self.dir = pathlib.Path(workdir) / "tls"
        self.dir.mkdir(parents=True)
        for name in ("ca", "other-ca"):
            self._openssl("req", "-x509", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30",
                          "-keyout", name + ".key", "-out", name + ".crt", "-subj", "/CN=Stardust %s" % name,
                          "-addext", "basicConstraints=critical,CA:TRUE",
                          "-addext", "keyUsage=critical,keyCertSign,cRLSign")
            (self.dir / (name + "-db")).mkdir()
            (self.dir / (name + "-db" + "/index.txt")).write_text("")
            (self.dir / (name + "-db" + "/serial")).write_text("1000\n")
        self._openssl("x509", "-in", "ca.crt", "-outform", "DER", "-out", "ca.der")
        start = time.strftime("%Y%m%d%H%M%SZ", time.gmtime(time.time() - 86400))
        end = time.strftime("%Y%m%d%H%M%SZ", time.gmtime(time.time() + 30 * 86400))
        self._leaf("good", "ca", "DNS:localhost,IP:127.0.0.1", start, end)
        self._leaf("unknown", "other-ca", "DNS:localhost,IP:127.0.0.1", start, end)
        self._leaf("expired", "ca", "DNS:localhost,IP:127.0.0.1", "20200101000000Z", "20200102000000Z")
        self._leaf("wrongname", "ca", "DNS:other.example", start, end)

    def _openssl(self, *arguments, env=None):
        subprocess.run(["openssl"] + list(arguments), cwd=self.dir, check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def _leaf(self, name, authority, names, start, end):
        db = self.dir / (authority + "-db")
        (self.dir / (name + ".cnf")).write_text(
            "[ca]\ndefault_ca = test\n[test]\ndatabase = %s/index.txt\nnew_certs_dir = %s\nserial = %s/serial\n"
            "default_md = sha256\npolicy = any\nunique_subject = no\n[any]\ncommonName = supplied\n"
            "[leaf]\nbasicConstraints = CA:FALSE\nkeyUsage = digitalSignature,keyEncipherment\n"
            "extendedKeyUsage = serverAuth\nsubjectAltName = %s\n" % (db, db, db, names))
        self._openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
                      "-subj", "/CN=%s" % names.split(",")[0].split(":")[1])
        self._openssl("ca", "-batch", "-config", name + ".cnf", "-cert", authority + ".crt", "-keyfile",
                      authority + ".key", "-in", name + ".csr", "-out", name + ".crt", "-startdate", start,
                      "-enddate", end, "-extensions", "leaf", "-notext")

    def certificate(self, name):
        return self.dir / (name + ".crt"), self.dir / (name + ".key")


class TlsNginx:
    """nginx serving CONFIG.xml over HTTPS, one port per certificate of `authority`; each site
    answers with its own document, and counts the HTTP requests that got through."""

    def __init__(self, workdir, authority, documents):
        self.dir = pathlib.Path(workdir) / "nginx-tls"
        self.dir.mkdir(parents=True)
        self.port = {name: free_port() for name in TestAuthority.CASES}
        servers = []
        for name in TestAuthority.CASES:
            root = self.dir / name
            (root / "kr" / "qv").mkdir(parents=True)
            (root / "kr" / "qv" / "CONFIG.xml").write_bytes(documents[name])
            crt, key = authority.certificate(name)
            servers.append("server { listen 127.0.0.1:%d ssl; ssl_certificate %s; ssl_certificate_key %s; "
                           "access_log %s; root %s; }" % (self.port[name], crt, key, self.dir / (name + ".log"), root))
            (self.dir / (name + ".log")).touch()
        self.process = start_nginx(self.dir, servers, self.port["good"])

    def url(self, name, host="localhost"):
        return "https://%s:%d%s" % (host, self.port[name], PATH)

    def requests(self, name):
        time.sleep(0.2)
        return len((self.dir / (name + ".log")).read_text().splitlines())

    def stop(self):
        stop_process(self.process)
