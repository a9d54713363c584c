"""The web version's server on 127.0.0.1, over a folder laid out like a web build: it serves the game's
files and nothing else of the folder (CMake's files, the object folder and paths that climb out are not
found), compressed as the browser takes it (the build's brotli copies while they are current, else gzip); with --tls it makes its certificate authority and certificate with openssl on first use, the
page verifies against that authority for 127.0.0.1, and a second start keeps the same authority."""

import gzip
import os
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SERVE = os.path.join(os.environ.get("BACKROAD_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")),
                     "web", "serve.py")
GAME = {"index.html": b"<!doctype html><title>game</title>", "index.js": b"// module", "index.wasm": b"\0asm",
        "index.data": b"data", "backroad.js": b"// page", "sw.js": b"// worker",
        "manifest.webmanifest": b"{}", "icon-192.png": b"\x89PNG"}
OTHER = ["CMakeCache.txt", "build.ninja", "CMakeFiles/backroad.dir/flags.make", "%2e%2e/secret.txt",
         "../secret.txt", "icons/../CMakeCache.txt", ".ninja_log"]


def start(root, *extra):
    p = subprocess.Popen([sys.executable, SERVE, "--root", root, "--port", "0", "--quiet", *extra],
                         stderr=subprocess.PIPE, text=True)
    lines = []
    end = time.monotonic() + 60
    while time.monotonic() < end:
        line = p.stderr.readline()
        if not line:
            break
        lines.append(line.strip())
        if line.startswith("serve: http"):
            return p, line.split()[1], lines
    p.kill()
    raise SystemExit("the server did not start:\n" + "\n".join(lines))


def status(url, context=None):
    try:
        with urllib.request.urlopen(url, timeout=20, context=context) as r:
            return r.status, r.read(), r.headers
    except urllib.error.HTTPError as e:
        return e.code, b"", e.headers


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "out")
        os.makedirs(os.path.join(root, "CMakeFiles", "backroad.dir"))
        for name, body in GAME.items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(body)
        for name in OTHER[:3] + [".ninja_log"]:
            with open(os.path.join(root, name), "w") as f:
                f.write("not for the browser")
        with open(os.path.join(tmp, "secret.txt"), "w") as f:
            f.write("outside")
        server, base, _ = start(root)
        try:
            for name, body in GAME.items():
                code, got, _ = status(base + name)
                if code != 200 or got != body:
                    failures.append(f"{name}: {code}, not the file")
            code, got, _ = status(base)
            if code != 200 or got != GAME["index.html"]:
                failures.append(f"/: {code}, not the page")
            for name in OTHER:
                code, got, _ = status(base + name)
                if code != 404:
                    failures.append(f"{name}: {code} ({got[:40]!r}), not 404")
            code, _, headers = status(base + "index.wasm")
            if headers.get("Content-Type") != "application/wasm":
                failures.append(f"index.wasm goes out as {headers.get('Content-Type')!r}")
            # Asked again with the tag it had: unchanged, so no body.
            again = urllib.request.Request(base + "index.wasm", headers={"If-None-Match": headers.get("ETag", "")})
            code, got, _ = status(again)
            if code != 304 or got:
                failures.append(f"an unchanged index.wasm asked again: {code}, not 304")
            # The build's brotli copies go to a browser that takes brotli, only while they are as new as
            # the file; others get gzip; a copy is never served by its own name.
            packed = {"index.wasm": b"brotli module", "index.data": b"stale brotli data"}
            for name, body in packed.items():
                with open(os.path.join(root, name + ".br"), "wb") as f:
                    f.write(body)
            stale = os.stat(os.path.join(root, "index.data")).st_mtime - 10
            os.utime(os.path.join(root, "index.data.br"), (stale, stale))
            for name, takes, want_encoding, want in [
                    ("index.wasm", "gzip, deflate, br", "br", packed["index.wasm"]),
                    ("index.wasm", "gzip, deflate", "gzip", GAME["index.wasm"]),
                    ("index.wasm", "identity", None, GAME["index.wasm"]),
                    ("index.data", "gzip, br;q=1", "gzip", GAME["index.data"]),
                    ("index.js", "br", None, GAME["index.js"])]:
                code, got, headers = status(urllib.request.Request(base + name, headers={"Accept-Encoding": takes}))
                encoding = headers.get("Content-Encoding")
                if encoding == "gzip":
                    got = gzip.decompress(got)
                if code != 200 or encoding != want_encoding or got != want:
                    failures.append(f"{name} for {takes!r}: {code} {encoding} {got[:20]!r}, not {want_encoding} "
                                    f"{want[:20]!r}")
            code, _, _ = status(base + "index.wasm.br")
            if code != 404:
                failures.append(f"index.wasm.br by its own name: {code}, not 404")
        finally:
            server.terminate()
            server.wait(10)

        tls = os.path.join(tmp, "tls")
        server, base, lines = start(root, "--tls", "--tls-dir", tls)
        try:
            if not base.startswith("https://127.0.0.1:"):
                failures.append(f"--tls serves {base}")
            if not any("certificate authority" in line for line in lines):
                failures.append("the first --tls start made no certificate authority: " + "; ".join(lines))
            ca = os.path.join(tls, "backroad-ca.crt")
            context = ssl.create_default_context(cafile=ca)
            code, got, _ = status(base, context)
            if code != 200 or got != GAME["index.html"]:
                failures.append(f"over HTTPS /: {code}")
            code, got, _ = status(base + "backroad-ca.crt", context)
            if code != 200 or got != open(ca, "rb").read():
                failures.append(f"the authority's certificate is not served ({code})")
            try:
                urllib.request.urlopen(base, timeout=20, context=ssl.create_default_context())
                failures.append("the page verified without the machine's authority")
            except urllib.error.URLError:
                pass
        finally:
            server.terminate()
            server.wait(10)
        before = open(os.path.join(tls, "backroad-ca.crt"), "rb").read()
        server, base, lines = start(root, "--tls", "--tls-dir", tls)
        try:
            if any("making" in line for line in lines):
                failures.append("a second start made certificates again: " + "; ".join(lines))
            if open(os.path.join(tls, "backroad-ca.crt"), "rb").read() != before:
                failures.append("a second start replaced the authority")
            code, _, _ = status(base + "CMakeCache.txt", ssl.create_default_context(cafile=os.path.join(
                tls, "backroad-ca.crt")))
            if code != 404:
                failures.append(f"over HTTPS CMakeCache.txt: {code}, not 404")
        finally:
            server.terminate()
            server.wait(10)
    for f in failures:
        print("FAIL:", f)
    print(f"web server: {'failed' if failures else 'game files only, HTTPS verified against its own authority'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
