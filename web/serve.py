#!/usr/bin/env python3
"""Serves the web version's files (the page, its scripts, the module and its data, the manifest, the
service worker and the icons) and nothing else of the build folder: on 127.0.0.1 by default, on every
interface with --lan (so a phone on the same network can open it). Files go out with the types browsers
insist on (WebAssembly above all), compressed when the browser takes it (brotli from the copies the build
made beside the module, its data and its script; gzip otherwise), and never cached by the browser's HTTP cache, so a rebuilt game is what a reload gets (the service worker keeps its own copy).

A phone installs the game and plays it offline only from a secure page, so --lan serves HTTPS: on first
use it makes a small certificate authority of this machine and a certificate for this machine's
addresses signed by it (with Debian's openssl, in --tls-dir), and serves the authority's certificate at
/backroad-ca.crt for the phone to trust once. --tls serves HTTPS on 127.0.0.1 too."""

import argparse
import functools
import gzip
import http.server
import ipaddress
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
}
# What a browser playing the game asks for; every other path of the build folder is not found.
GAME_FILES = {"index.html", "backroad.js", "index.js", "index.wasm", "index.data", "manifest.webmanifest",
              "sw.js"}
ICON = re.compile(r"^icon-[a-z0-9-]+\.png$")
CA_NAME = "backroad-ca.crt"


def game_file(name):
    return name in GAME_FILES or bool(ICON.match(name))


class Handler(http.server.SimpleHTTPRequestHandler):
    # Compressed bodies by path and modification time: the module is compressed once per build.
    cache = {}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def do_HEAD(self):
        self.answer(head=True)

    def do_GET(self):
        self.answer(head=False)

    def answer(self, head):
        name = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if name == "/" else name[1:] if name.startswith("/") else ""
        if name == CA_NAME and self.server.ca_file:
            return self.send_file(self.server.ca_file, "application/x-x509-ca-cert", head, compress=None)
        path = os.path.join(self.directory, name)
        if not game_file(name) or not os.path.isfile(path):
            return self.send_error(404, "Not found")
        ext = os.path.splitext(name)[1]
        self.send_file(path, TYPES.get(ext, "application/octet-stream"), head,
                       compress=self.encoding(path))

    def encoding(self, path):
        """How to compress `path` for this browser: "br" when it takes brotli and the build left a
        brotli copy at least as new as the file, else "gzip" when it takes that, else None."""
        taken = {e.split(";", 1)[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        if "br" in taken:
            try:
                if os.stat(path + ".br").st_mtime_ns >= os.stat(path).st_mtime_ns:
                    return "br"
            except OSError:
                pass
        return "gzip" if "gzip" in taken else None

    def send_file(self, path, kind, head, compress):
        stamp = os.stat(path).st_mtime_ns
        # The browser asks again every time (no-cache); an unchanged file is a short answer, so the
        # service worker's first fill takes the files the page has just loaded instead of a second copy.
        tag = f'"{stamp:x}{"-" + compress if compress else ""}"'
        if tag in self.headers.get("If-None-Match", ""):
            self.send_response(304)
            self.send_header("ETag", tag)
            return self.end_headers()
        key = (path, stamp, compress)
        body = self.cache.get(key)
        if body is None:
            with open(path + ".br" if compress == "br" else path, "rb") as f:
                body = f.read()
            if compress == "gzip":
                body = gzip.compress(body, compresslevel=6)
            self.cache[key] = body
        self.send_response(200)
        self.send_header("Content-Type", kind)
        if compress:
            self.send_header("Content-Encoding", compress)
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("ETag", tag)
        if os.path.basename(path) == "sw.js":
            # The worker may look after the whole site, not only its own folder.
            self.send_header("Service-Worker-Allowed", "/")
        self.end_headers()
        if not head:
            self.wfile.write(body)

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that gave up on the certificate, or asked in plain HTTP: one line, not a traceback.
        print(f"serve: {client_address[0]}: {sys.exc_info()[1]}", file=sys.stderr)


def lan_addresses():
    """This machine's addresses as other machines see them (best effort, no traffic sent)."""
    found = set()
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.add(info[4][0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith("127."))


def openssl(*args):
    r = subprocess.run(["openssl", *args], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"serve: openssl {args[0]} failed: {r.stderr.strip()}")
    return r.stdout


def certificate_names(cert):
    """The IP addresses and DNS names a certificate is for."""
    text = openssl("x509", "-in", cert, "-noout", "-ext", "subjectAltName")
    return set(re.findall(r"(?:IP Address|DNS):([^,\s]+)", text))


def ensure_certificate(tls_dir, addresses):
    """The certificate and key to serve for `addresses` (and localhost), made with openssl when missing
    or when they do not cover every address. The authority that signs them is made once and kept, so a
    phone that trusts it keeps trusting new certificates for new addresses."""
    os.makedirs(tls_dir, mode=0o700, exist_ok=True)
    ca_key, ca = os.path.join(tls_dir, "ca.key"), os.path.join(tls_dir, CA_NAME)
    key, cert = os.path.join(tls_dir, "server.key"), os.path.join(tls_dir, "server.crt")
    if not (os.path.isfile(ca_key) and os.path.isfile(ca)):
        print(f"serve: making a certificate authority for this machine in {tls_dir}", file=sys.stderr)
        openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-keyout", ca_key, "-out", ca, "-days", "3650", "-subj",
                f"/CN=Backroad on {socket.gethostname()}", "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        if os.path.exists(cert):
            os.remove(cert)
    wanted = {"localhost", "127.0.0.1", *addresses}
    if os.path.isfile(cert) and os.path.isfile(key) and wanted <= certificate_names(cert):
        return ca, cert, key
    print("serve: making a certificate for " + ", ".join(sorted(wanted)), file=sys.stderr)
    names = ",".join(("IP:" if is_ip(n) else "DNS:") + n for n in sorted(wanted))
    with tempfile.TemporaryDirectory() as tmp:
        csr, ext = os.path.join(tmp, "server.csr"), os.path.join(tmp, "ext.cnf")
        with open(ext, "w") as f:
            f.write(f"subjectAltName={names}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                    "keyUsage=critical,digitalSignature\n")
        openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", key,
                "-out", csr, "-subj", "/CN=Backroad")
        # Phones refuse server certificates that live longer than 825 days.
        openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-CAserial",
                os.path.join(tls_dir, "ca.srl"), "-out", cert, "-days", "800", "-extfile", ext)
    os.chmod(key, 0o600)
    return ca, cert, key


def is_ip(name):
    try:
        ipaddress.ip_address(name)
        return True
    except ValueError:
        return False


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", "build", "web", "out"))
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--lan", action="store_true", help="listen on every interface over HTTPS, not only 127.0.0.1")
    p.add_argument("--tls", action="store_true", help="serve HTTPS (--lan always does)")
    p.add_argument("--tls-dir", default=os.path.join(os.environ.get("XDG_DATA_HOME") or
                                                     os.path.expanduser("~/.local/share"), "backroad", "tls"),
                   help="where the certificates are kept")
    p.add_argument("--quiet", action="store_true", help="no line per request")
    args = p.parse_args()
    root = os.path.abspath(args.root)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit(f"serve: no web build in {root} (run ./tool web first)")
    host = "0.0.0.0" if args.lan else "127.0.0.1"
    server = Server((host, args.port), functools.partial(Handler, directory=root))
    server.quiet = args.quiet
    server.ca_file = None
    scheme = "http"
    addresses = lan_addresses() if args.lan else []
    if args.lan or args.tls:
        ca, cert, key = ensure_certificate(os.path.abspath(args.tls_dir), addresses)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        # The handshake happens in the request's own thread, so a slow phone holds up no other.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        server.ca_file = ca
        scheme = "https"
    port = server.server_address[1]
    if args.lan:
        print("serve: WARNING: listening on every interface: anyone on this network can load the game "
              "from this machine while it runs", file=sys.stderr)
        for a in addresses:
            print(f"serve: on a phone on this network, open https://{a}:{port}/ (first time: trust "
                  f"https://{a}:{port}/{CA_NAME}, see the README)", file=sys.stderr)
    print(f"serve: {scheme}://127.0.0.1:{port}/ (Ctrl-C stops)", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
