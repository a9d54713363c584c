"""The on-screen driving controls against the snow and the desert ground, measured on screenshots under
Xvfb: each control's edge (the outline it draws, or its fill) stands out from the ground just around it by
a contrast ratio of at least 3 : 1 (relative luminance as WCAG defines it)."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from screen_pictures import quiet_content, read_png  # noqa: E402

BINARY = sys.argv[1]
SHRINK = 1
# A control must stand out over at least this share of its rect (a circle fills 79 % of its square).
MIN_SHARE = 0.3
EDGE, EDGE_QUANTILE = 3, 0.25
CONTROLS = ["gasButton", "brakeButton", "handbrakeButton", "leftButton", "rightButton", "steeringWheel"]
MIN_CONTRAST = 3.0


def luminance(p):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in p)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else 0.0


def ground_around(width, height, lum, rect, near=3, far=8):
    """The median luminance of the band `near` to `far` pixels outside the rect: the ground there."""
    left, top, right, bottom = (int(round(v / SHRINK)) for v in rect)
    values = []
    for y in range(max(top - far, 0), min(bottom + far, height)):
        for x in range(max(left - far, 0), min(right + far, width)):
            inside_near = left - near <= x < right + near and top - near <= y < bottom + near
            if not inside_near:
                values.append(lum[y * width + x])
    return median(values)


def edge_contrast(width, height, lum, rect):
    """(contrast of the control's edge against the ground, the ground's luminance, the share of the rect
    the control covers). Pixels of the rect within 1.5 : 1 of the ground are ground showing through (round
    controls leave corners, translucent ones wash out); the rest is the control, and its edge is the part
    of it that touches ground or the rect's border: an outline when it draws one, else its fill."""
    ground = ground_around(width, height, lum, rect)
    left, top, right, bottom = (int(round(v / SHRINK)) for v in rect)
    left, top, right, bottom = max(left, 0), max(top, 0), min(right, width), min(bottom, height)
    mine = set()
    for y in range(top, bottom):
        for x in range(left, right):
            if contrast(lum[y * width + x], ground) >= 1.5:
                mine.add((x, y))
    share = len(mine) / max((right - left) * (bottom - top), 1)
    # The band within EDGE pixels of the ground; its outline (or fill) is what most of it shows, so the
    # share EDGE_QUANTILE of its pixels must stand out (the rest: anti-aliasing into the ground).
    edge = sorted(contrast(lum[y * width + x], ground) for x, y in mine
                  if any((x + dx, y + dy) not in mine for dx in range(-EDGE, EDGE + 1) for dy in range(-EDGE, EDGE + 1)))
    if share < MIN_SHARE or not edge:
        return 1.0, ground, share
    return edge[int(len(edge) * (1.0 - EDGE_QUANTILE))], ground, share


def main():
    if not shutil.which("xvfb-run"):
        sys.exit("FAIL: xvfb-run is missing (Debian package xvfb)")
    source = os.environ.get("BACKROAD_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))
    failures = []
    with tempfile.TemporaryDirectory(prefix="backroad-contrast-") as tmp:
        content = os.path.join(tmp, "content")
        quiet_content(os.path.join(source, "content"), content)
        env = dict(os.environ, BACKROAD_CONTENT_DIR=content)
        supp = os.path.join(tmp, "lsan.supp")
        with open(supp, "w") as f:
            f.write("leak:libdbus-1.so\n")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS", ""), f"suppressions={supp}"]))
        # On open snow by the hut (the spawn stands on a ploughed road) and on the sand of the desert's start.
        for world, marker in (("snow", "hut"), ("desert", "spawn")):
            png, layout = os.path.join(tmp, world + ".png"), os.path.join(tmp, world + ".json")
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", BINARY, "--data-dir",
                   os.path.join(tmp, "save-" + world), "--fps", "30", "--world", world, "--at", marker, "--frames", "12",
                   "--screenshot", png, "--layout", layout]
            result = subprocess.run(cmd, capture_output=True, text=True, timeout=240, env=env)
            if result.returncode != 0:
                sys.exit(f"FAIL: {world}: exit code {result.returncode}\n{result.stderr[-3000:]}")
            width, height, pixels = read_png(png)
            lum = [luminance(p) for p in pixels]
            with open(layout) as f:
                widgets = {w["name"]: w for w in json.load(f)["widgets"]}
            shown = [c for c in CONTROLS if c in widgets]
            if len(shown) < 4:
                failures.append(f"{world}: only {shown} of the touch controls are on screen")
            for name in shown:
                ratio, ground, share = edge_contrast(width, height, lum, widgets[name]["rect"])
                print(f"{world}: {name} ({100 * share:.0f} % of its rect) stands out from the ground "
                      f"(luminance {ground:.2f}) by {ratio:.2f} : 1")
                if ratio < MIN_CONTRAST:
                    failures.append(f"{world}: {name} stands out by only {ratio:.2f} : 1 (at least "
                                    f"{MIN_CONTRAST:.0f} : 1 against the ground)")
    if failures:
        sys.exit("FAIL:\n  " + "\n  ".join(failures))
    print("ok")


if __name__ == "__main__":
    main()
