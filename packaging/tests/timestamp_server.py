#!/usr/bin/env python3
"""A throwaway RFC 3161 time-stamp server on 127.0.0.1 for the signing test: answers each POSTed
time-stamp query with `openssl ts -reply`, signed by the test's own time-stamping certificate.

    timestamp_server.py CONFIG PORT_FILE

CONFIG is an openssl configuration with a [tsa] section naming the certificate and key. The
server picks a free port, writes it to PORT_FILE and serves until it is killed."""
import http.server
import subprocess
import sys
import tempfile

MAX_QUERY = 64 * 1024


class Handler(http.server.BaseHTTPRequestHandler):
    config = None

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length <= 0 or length > MAX_QUERY:
            self.send_error(400, "no query")
            return
        query = self.rfile.read(length)
        with tempfile.NamedTemporaryFile() as request, tempfile.NamedTemporaryFile() as reply:
            request.write(query)
            request.flush()
            result = subprocess.run(["openssl", "ts", "-reply", "-config", self.config, "-queryfile", request.name,
                                     "-out", reply.name], capture_output=True)
            answer = reply.read() if result.returncode == 0 else b""
        if not answer:
            sys.stderr.write(result.stderr.decode(errors="replace"))
            self.send_error(500, "no reply")
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, format, *args):
        pass


def main(args):
    if len(args) != 2:
        print(__doc__.strip())
        return 2
    Handler.config = args[0]
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    with open(args[1], "w") as f:
        f.write(str(server.server_address[1]))
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
