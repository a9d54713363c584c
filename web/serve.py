#!/usr/bin/env python3
"""Serves the web version's folder: on 127.0.0.1 by default, on every interface with --lan (so a phone on
the same network can open it). Files go out with the types browsers insist on (WebAssembly above all),
gzip-compressed when the browser takes it, and never cached, so a rebuilt game is what a reload gets."""

import argparse
import functools
import gzip
import http.server
import os
import socket
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".json": "application/json",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    # Compressed bodies by path and modification time: the module is compressed once per build.
    cache = {}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1]
        if not accepts or ext not in TYPES or not os.path.isfile(path):
            return super().do_GET()
        stamp = os.stat(path).st_mtime_ns
        key = (path, stamp)
        body = self.cache.get(key)
        if body is None:
            with open(path, "rb") as f:
                body = gzip.compress(f.read(), compresslevel=6)
            self.cache[key] = body
        self.send_response(200)
        self.send_header("Content-Type", TYPES[ext])
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)


def lan_addresses():
    """This machine's addresses as other machines see them (best effort, no traffic sent)."""
    found = set()
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.add(info[4][0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith("127."))


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", "build", "web", "out"))
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--lan", action="store_true", help="listen on every interface, not only 127.0.0.1")
    p.add_argument("--quiet", action="store_true", help="no line per request")
    args = p.parse_args()
    root = os.path.abspath(args.root)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit(f"serve: no web build in {root} (run ./tool web first)")
    host = "0.0.0.0" if args.lan else "127.0.0.1"
    server = http.server.ThreadingHTTPServer((host, args.port), functools.partial(Handler, directory=root))
    server.quiet = args.quiet
    port = server.server_address[1]
    if args.lan:
        print("serve: WARNING: listening on every interface: anyone on this network can load the game "
              "from this machine while it runs", file=sys.stderr)
        for a in lan_addresses():
            print(f"serve: on a phone on this network, open http://{a}:{port}/", file=sys.stderr)
    print(f"serve: http://127.0.0.1:{port}/ (Ctrl-C stops)", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
