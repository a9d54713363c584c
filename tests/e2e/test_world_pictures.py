"""The world pictures of the mode tiles under Xvfb: a first start renders every world and caches the
pictures under the data directory; the next start reads them back; a corrupt or stale file is made again;
a tile shows a rendered world (many colours), not the flat placeholder."""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from test_window_screens import check, read_png, region, widget, window_env  # noqa: E402

BINARY = sys.argv[1]


def run(tmp, name):
    png, layout = os.path.join(tmp, name + ".png"), os.path.join(tmp, name + ".json")
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", BINARY, "--data-dir", os.path.join(tmp, "save"),
           "--scene", "LevelSelection", "--frames", "3", "--screenshot", png, "--layout", layout]
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=240, env=window_env(tmp))
    check(result.returncode == 0, f"{name}: exit code {result.returncode}", result)
    lines = [l for l in result.stderr.splitlines() if l.startswith("[info] pictures:")]
    return lines, png, layout, result


def main():
    check(shutil.which("xvfb-run") is not None, "xvfb-run is missing (Debian package xvfb)")
    with tempfile.TemporaryDirectory(prefix="backroad-pictures-") as tmp:
        lines, png, layout, result = run(tmp, "first")
        worlds = len(glob.glob(os.path.join(os.environ.get("BACKROAD_SOURCE_DIR", "."), "content/worlds/*.json")))
        check(any(f"0 worlds from the cache, {worlds} rendered" in l for l in lines),
              f"a first start did not render the {worlds} worlds: {lines}", result)
        cached = sorted(glob.glob(os.path.join(tmp, "save", "pictures", "*.png")))
        check(len(cached) == worlds, f"{len(cached)} pictures cached, expected {worlds}", result)
        _, _, rows = read_png(png)
        with open(layout) as f:
            tiles = json.load(f)
        snow = region(rows, widget(tiles, "playMode7")["rect"])
        check(len(set(snow)) > 300, f"the snow tile shows {len(set(snow))} colours: no rendered world", result)

        lines, _, _, result = run(tmp, "cached")
        check(any(f"{worlds} worlds from the cache, 0 rendered" in l for l in lines),
              f"the second start did not use the cache: {lines}", result)

        # A cut-off picture and one of an older world file: both are made again.
        with open(cached[0], "r+b") as f:
            f.truncate(100)
        stale = cached[1][:-20] + "0123456789abcdef.png"
        os.rename(cached[1], stale)
        lines, _, _, result = run(tmp, "mended")
        check(any(f"{worlds - 2} worlds from the cache, 2 rendered" in l for l in lines),
              f"a corrupt and a stale picture were not made again: {lines}", result)
        check(not os.path.exists(stale), "the stale picture was left behind", result)
        width, height, _ = read_png(cached[0])
        check((width, height) == (448, 256), "the corrupt picture was not replaced", result)
    print("ok")


if __name__ == "__main__":
    main()
