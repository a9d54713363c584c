#!/usr/bin/env python3
"""Scores the web version with the npm package lighthouse (its mobile preset: a throttled phone) in
Debian's headless Chromium, served on 127.0.0.1: prints the four category scores and the load metrics.

  web/lighthouse.py --root build/web/out --lighthouse DIR [--landscape] [--json FILE]
  (DIR: where npm installed the package)
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
METRICS = [("first-contentful-paint", "first contentful paint"), ("speed-index", "speed index"),
           ("largest-contentful-paint", "largest contentful paint"), ("total-blocking-time", "total blocking time"),
           ("interactive", "time to interactive"), ("cumulative-layout-shift", "cumulative layout shift")]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", default=os.path.join(HERE, "..", "build", "web", "out"))
    p.add_argument("--lighthouse", required=True, help="folder whose node_modules holds lighthouse")
    p.add_argument("--json", help="also keep the whole report here")
    p.add_argument("--landscape", action="store_true",
                   help="the phone held sideways (915 x 412 CSS px at 2.625), so the game starts and draws its "
                        "splash; by default the preset's phone is upright and sees the turn-your-phone screen")
    args = p.parse_args()
    cli = os.path.join(args.lighthouse, "node_modules", "lighthouse", "cli", "index.js")
    if not os.path.isfile(cli):
        sys.exit(f"lighthouse: not installed in {args.lighthouse}")
    chromium = next((shutil.which(n) for n in (os.environ.get("BACKROAD_CHROMIUM"), "chromium", "chromium-browser")
                     if n and shutil.which(n)), None)
    if not chromium:
        sys.exit("lighthouse: no chromium on PATH (set BACKROAD_CHROMIUM)")
    port = free_port()
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "serve.py"), "--root", args.root, "--port",
                               str(port), "--quiet"], stderr=subprocess.PIPE, text=True)
    out = tempfile.mkdtemp(prefix="backroad-lighthouse-")
    try:
        while not server.stderr.readline().startswith("serve: http"):
            if server.poll() is not None:
                sys.exit("lighthouse: the web server did not start")
        flags = "--headless=new --enable-unsafe-swiftshader --disable-gpu-sandbox"
        # Chromium's sandbox cannot start as root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags += " --no-sandbox"
        report = os.path.join(out, "report.json")
        env = {**os.environ, "CHROME_PATH": chromium}
        r = subprocess.run(["node", cli, f"http://127.0.0.1:{port}/", "--quiet", "--output=json",
                            f"--output-path={report}", f"--chrome-flags={flags}", "--max-wait-for-load=60000"] +
                           (["--screenEmulation.width=915", "--screenEmulation.height=412",
                             "--screenEmulation.deviceScaleFactor=2.625", "--screenEmulation.mobile"]
                            if args.landscape else []),
                           env=env, capture_output=True, text=True)
        if r.returncode != 0 or not os.path.isfile(report):
            sys.exit("lighthouse: the run failed:\n" + (r.stderr or r.stdout)[-2000:])
        with open(report) as f:
            data = json.load(f)
        if args.json:
            shutil.copy(report, args.json)
        cats = data["categories"]
        print(f"lighthouse (mobile{', landscape' if args.landscape else ''}): " + ", ".join(f"{c['title'].lower()} {c['score']:.2f}" if c["score"] is not None
                                                  else f"{c['title'].lower()} -" for c in cats.values()))
        audits = data["audits"]
        print("lighthouse: " + ", ".join(f"{name} {audits[key]['displayValue']}" for key, name in METRICS
                                         if key in audits and audits[key].get("displayValue")))
        failed = [a["title"] for a in audits.values()
                  if a.get("score") is not None and a["score"] < 0.9 and a.get("scoreDisplayMode") == "binary"]
        if failed:
            print("lighthouse: failed checks: " + "; ".join(failed))
        return 0
    finally:
        server.terminate()
        server.wait(10)
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
