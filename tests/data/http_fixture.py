"""Test servers of the HTTP client tests.

origin DIR PORTFILE: serves the files of DIR on a free loopback port; the path
  /slow sends 64 KiB, then waits 30 s before the rest; /trickle sends 2
  bytes a second for 2 minutes.
tls CERT KEY DIR PORTFILE: as origin, over TLS with the certificate.
Both origins redirect /to-https/NAME to https://127.0.0.1:TLSPORT/NAME and
  /to-http/NAME to http://127.0.0.1:HTTPPORT/NAME, the ports read from the
  files tls.port and origin.port beside PORTFILE.
proxy PORTFILE LOGFILE: a forward proxy that answers every request itself with
  "via proxy" and appends the request line and its Proxy-Authorization header
  (decoded) to LOGFILE.
The chosen port is written to PORTFILE once the server listens.
"""
import base64
import functools
import http.server
import os
import ssl
import sys
import time


class Origin(http.server.SimpleHTTPRequestHandler):
    port_folder = "."

    def log_message(self, *args):
        pass

    def do_GET(self):
        for prefix, scheme, port_file in (("/to-https/", "https", "tls.port"), ("/to-http/", "http", "origin.port")):
            if self.path.startswith(prefix):
                with open(os.path.join(Origin.port_folder, port_file)) as f:
                    port = f.read().strip()
                self.send_response(302)
                self.send_header("Location", "%s://127.0.0.1:%s/%s" % (scheme, port, self.path[len(prefix):]))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        if self.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", str(128 * 1024))
            self.end_headers()
            self.wfile.write(b"a" * 64 * 1024)
            self.wfile.flush()
            time.sleep(30)
            try:
                self.wfile.write(b"b" * 64 * 1024)
            except OSError:
                pass
            return
        if self.path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Length", "240")
            self.end_headers()
            try:
                for _ in range(120):
                    self.wfile.write(b"tt")
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass
            return
        super().do_GET()


class Proxy(http.server.BaseHTTPRequestHandler):
    log_file = None

    def log_message(self, *args):
        pass

    def do_GET(self):
        auth = self.headers.get("Proxy-Authorization", "")
        if auth.startswith("Basic "):
            auth = base64.b64decode(auth[6:]).decode("utf-8")
        with open(Proxy.log_file, "a", encoding="utf-8") as log:
            log.write(self.path + " " + auth + "\n")
        body = b"via proxy"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(handler, port_file, context=None):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if context:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    tmp = port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, port_file)
    server.serve_forever()


if __name__ == "__main__":
    if sys.argv[1] == "origin":
        Origin.port_folder = os.path.dirname(sys.argv[3])
        serve(functools.partial(Origin, directory=sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "tls":
        Origin.port_folder = os.path.dirname(sys.argv[5])
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        serve(functools.partial(Origin, directory=sys.argv[4]), sys.argv[5], context)
    else:
        Proxy.log_file = sys.argv[3]
        serve(Proxy, sys.argv[2])
