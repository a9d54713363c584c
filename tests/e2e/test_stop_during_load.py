"""backroad stopped by SIGTERM while a large world's ground is being built ends at once, with the status
of a signal stop, instead of finishing the build first."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from automation_client import check, run_test  # noqa: E402

BINARY = sys.argv[1]
SOURCE = os.environ.get("BACKROAD_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
LOADING = "scene loaded: FreeDrive"


def grid_world():
    """The finest ground the format allows, crossed by a grid of roads: seconds to build in a debug build."""
    roads, n, half = [], 30, 199
    for i in range(n):
        at = -half + 2 * half * i / (n - 1)
        roads.append({"name": f"east {i}", "points": [[-half, at], [half, at]], "width": 4, "surface": "dirt"})
        roads.append({"name": f"north {i}", "points": [[at, -half], [at, half]], "width": 4, "surface": "dirt"})
    return {"environment": "countryside",
            "terrain": {"seed": 7, "size": 4000, "resolution": 1025, "amplitude": 40, "octaves": 8,
                        "featureSize": 300, "ground": "grass"},
            "roads": roads, "markers": [{"name": "spawn", "at": [0, 0]}]}


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data, \
            tempfile.TemporaryDirectory(prefix="backroad-content-") as content:
        shutil.copytree(os.path.join(SOURCE, "content"), content, dirs_exist_ok=True)
        with open(os.path.join(content, "worlds", "grid.json"), "w") as f:
            json.dump(grid_world(), f)
        env = dict(os.environ, BACKROAD_CONTENT_DIR=content)
        proc = subprocess.Popen([BINARY, "--headless", "--world", "grid", "--seconds", "1", "--data-dir", data],
                                stderr=subprocess.PIPE, text=True, env=env)
        lines = []
        reader = threading.Thread(target=lambda: lines.extend(proc.stderr), daemon=True)
        reader.start()
        try:
            deadline = time.monotonic() + 60
            while not any(LOADING in l for l in lines) and proc.poll() is None and time.monotonic() < deadline:
                time.sleep(0.02)
            check(any(LOADING in l for l in lines), "the free drive never began to load:\n" + "".join(lines))
            time.sleep(0.2)
            before = list(lines)
            check(LOADING in before[-1] and proc.poll() is None,
                  "the world was built before the signal, so this shows nothing:\n" + "".join(before))
            proc.send_signal(signal.SIGTERM)
            sent = time.monotonic()
            try:
                proc.wait(timeout=2)
            except subprocess.TimeoutExpired:
                check(False, "still building 2 s after SIGTERM")
            took = time.monotonic() - sent
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        reader.join(5)
        log = "".join(lines)
        check(proc.returncode == 128 + signal.SIGTERM, f"exit code {proc.returncode} after {took:.2f} s\n{log}")
        check("headless: stopped after" not in log, "the frame loop ran after the signal:\n" + log)


if __name__ == "__main__":
    run_test(main)
