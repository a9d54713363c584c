"""Screenshots of every screen under Xvfb compared with the reference pictures in tests/refs by a tolerant
difference, and the tool that makes the references again (./tool refs).

Each screen is one run of the game in a 1280 x 720 window, from a fresh data directory, on a copy of the
content whose simulated ad networks never fill (no banner or app-open ad comes and goes) and whose web
addresses lead nowhere, with a fixed game step (--fps), so the same frames are drawn on every run. The
screens named "...-banners" are shot on a copy whose networks fill every request instead, from the splash
on as a player first meets the game (consent answered, the app-open ad closed), so the banners the screens
put up are in the picture; one of them on a phone's 2400 x 1080. The
game writes the screenshot four times smaller (--shrink 4, each 4 x 4 block averaged); both pictures are
blurred a little more, and a pixel differs when one of its channels is off by more than TOLERANCE. A
screen fails when more than MAX_DIFFERING of its pixels differ; the run then leaves the screenshot, the
reference and a picture of the differences beside each other in the output directory."""

import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

WIDTH, HEIGHT, SHRINK = 1280, 720, 4
TOLERANCE = 40
MAX_DIFFERING = 0.0025

# (name, arguments after the data directory, frames after the last click). A screen's clicks take the
# player's path to it; "CloseReawardPanel" closes the free-coins panel that greets every menu visit.
MENU = ["--scene", "MainMenu", "--click", "CloseReawardPanel"]
LEVELS = ["--scene", "LevelSelection"]
SCREENS = [
    ("splash", ["--scene", "Splash"], 30),
    ("main-menu", MENU, 20),
    ("free-coins", ["--scene", "MainMenu"], 20),
    ("settings", MENU + ["--click", "DialogueOpenSettingDialogue"], 20),
    ("shop", MENU + ["--click", "DialogueOpenShop"], 20),
    ("vehicle-selection", ["--scene", "PlayerSelection"], 30),
    ("mode-selection", LEVELS, 10),
    ("levels-missions", LEVELS + ["--click", "playMode1"], 10),
    ("levels-race", LEVELS + ["--click", "playMode5"], 10),
    ("levels-desert", LEVELS + ["--click", "playMode6"], 10),
    ("levels-snow", LEVELS + ["--click", "playMode7"], 10),
    # In the worlds, few frames: each takes a quarter of a second in a debug build on software OpenGL.
    ("gameplay-countryside", ["--scene", "Gameplay"], 12),
    ("drive-desert", ["--world", "desert"], 12),
    ("drive-jungle", ["--world", "jungle"], 12),
    ("drive-snow", ["--world", "snow"], 12),
    # The level's loading screen fills in five seconds; then the race's countdown.
    ("race-racetrack", LEVELS + ["--click", "playMode5", "--click", "1"], 165),
    ("race-desert", LEVELS + ["--click", "playMode6", "--click", "1"], 165),
    ("race-snow", LEVELS + ["--click", "playMode7", "--click", "1"], 165),
]
# Filled banners: (name, arguments, frames, window size). The splash, consent and the app-open ad come
# first.
FIRST_START = ["--click", "consentAccept", "--click", "closeAd?", "--click", "CloseReawardPanel"]
BANNER_SCREENS = [
    ("main-menu-banners", FIRST_START, 20, (1280, 720)),
    ("garage-banners-phone", FIRST_START + ["--click", "PlayBtn", "--click", "customizedButton"], 20,
     (2400, 1080)),
]
# The README's screenshots (docs/), full size, from the same screens with more frames where a vehicle
# should have settled: `./tool refs --docs`. (docs/screenshot-gameplay.png is a mission level being driven,
# taken with the autopilot as the README's mission section says.)
DOCS = [
    ("splash", "screenshot-splash.png", 60),
    ("main-menu", "screenshot-main-menu.png", 30),
    ("vehicle-selection", "screenshot-vehicle-selection.png", 60),
    ("mode-selection", "screenshot-level-selection.png", 10),
    ("levels-snow", "screenshot-level-panel.png", 10),
    ("drive-desert", "screenshot-drive-desert.png", 45),
    ("race-snow", "screenshot-race-snow.png", 200),
    ("main-menu-banners", "screenshot-ad-banner.png", 30),
    ("ad-rewarded", "screenshot-ad-rewarded.png", 170),
    ("ad-medium-banner", "screenshot-ad-medium-banner.png", 30),
    ("race-racetrack", "screenshot-race-guidance.png", 420),
    ("mission-map", "screenshot-mission-map.png", 690),
    ("settings", "screenshot-settings.png", 20),
    ("shop", "screenshot-shop.png", 20),
    ("spin-wheel", "screenshot-spin-wheel.png", 30),
    ("world-countryside", "screenshot-world-countryside.png", 45),
    ("drive-jungle", "screenshot-world-jungle.png", 45),
    ("world-racetrack", "screenshot-world-racetrack.png", 45),
    ("world-desert", "screenshot-world-desert.png", 45),
    ("drive-snow", "screenshot-world-snow.png", 45),
    ("bridge-countryside", "screenshot-world-bridge-countryside.png", 45),
    ("bridge-jungle", "screenshot-world-bridge-jungle.png", 45),
    ("touch-controls-snow", "screenshot-touch-controls-snow.png", 45),
]
# Screens for the README only (not compared): the free-coins panel's rewarded video, the medium banner
# of a loading screen, a mission level driven by the autopilot with its map, and free drive in the worlds
# and at their bridges.
DOC_SCREENS = [
    ("spin-wheel", MENU + ["--click", "openSpinner"], 0, None),
    ("ad-rewarded", FIRST_START[:-2] + ["--click", "watchVideo"], 0, None),
    ("ad-medium-banner", FIRST_START + ["--click", "PlayBtn"], 0, None),
    ("mission-map", ["--scene", "Gameplay", "--click", "acceptCall", "--click", "gamePause", "--click", "autoDrive"],
     0, None),
    ("world-countryside", ["--world", "countryside"], 0, None),
    ("world-racetrack", ["--world", "racetrack"], 0, None),
    ("world-desert", ["--world", "desert", "--at", "camp"], 0, None),
    ("bridge-countryside", ["--world", "countryside", "--at", "main road bridge"], 0, None),
    ("bridge-jungle", ["--world", "jungle", "--at", "jungle road bridge"], 0, None),
    ("touch-controls-snow", ["--world", "snow", "--at", "lodge"], 0, None),
]


def read_png(path):
    """(width, height, flat list of (r, g, b)) of an 8-bit RGB or RGBA PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: unexpected PNG format {header}")
    n = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * n
    pixels, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b = prev[i]
            c = prev[i - n] if i >= n else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pixels.extend(tuple(line[x * n : x * n + 3]) for x in range(width))
        prev = line
    return width, height, pixels


def write_png(path, width, height, pixels):
    """Writes a flat list of (r, g, b) as an 8-bit RGB PNG."""
    raw = b"".join(b"\0" + bytes(c for p in pixels[y * width : (y + 1) * width] for c in p) for y in range(height))
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def blur(width, height, pixels):
    """A 3 x 3 box blur (edges use what is there): a line a pixel off does not count as a change."""
    out = []
    for y in range(height):
        ys = range(max(y - 1, 0), min(y + 2, height))
        for x in range(width):
            xs = range(max(x - 1, 0), min(x + 2, width))
            r = g = b = 0
            for yy in ys:
                row = yy * width
                for xx in xs:
                    p = pixels[row + xx]
                    r, g, b = r + p[0], g + p[1], b + p[2]
            k = len(ys) * len(xs)
            out.append((r // k, g // k, b // k))
    return out


def difference(shot, ref):
    """(share of differing pixels, a picture of them: differing pixels red over the grey reference)."""
    (w, h, a), (rw, rh, b) = shot, ref
    if (w, h) != (rw, rh):
        return 1.0, None
    a, b = blur(w, h, a), blur(w, h, b)
    differing, picture = 0, []
    for p, q in zip(a, b):
        if max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) > TOLERANCE:
            differing += 1
            picture.append((255, 0, 0))
        else:
            grey = (q[0] + q[1] + q[2]) // 6
            picture.append((grey, grey, grey))
    return differing / len(a), picture


def filled_content(source, target):
    """A copy of the content whose ad networks fill every request and whose web addresses lead nowhere."""
    quiet_content(source, target)
    path = os.path.join(target, "ads.json")
    with open(path) as f:
        ads = json.load(f)
    ads["simulated"]["fillEveryRequest"] = True
    with open(path, "w") as f:
        json.dump(ads, f)


def quiet_content(source, target):
    """A copy of the content whose ad networks never fill and whose web addresses lead nowhere."""
    shutil.copytree(source, target)
    path = os.path.join(target, "ads.json")
    with open(path) as f:
        ads = json.load(f)

    def never_fill(node):
        if isinstance(node, dict):
            for key, value in node.items():
                if key == "fill":
                    node[key] = 0.0
                else:
                    never_fill(value)

    never_fill(ads["simulated"])
    with open(path, "w") as f:
        json.dump(ads, f)
    path = os.path.join(target, "links.json")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace("https://", "http://127.0.0.1:9/"))


class Shooter:
    """Runs the game once per screen, each from a fresh data directory that starts with the world
    pictures of the first run."""

    def __init__(self, binary, source_dir, tmp, env):
        self.binary, self.tmp = binary, tmp
        self.content = os.path.join(tmp, "content")
        quiet_content(os.path.join(source_dir, "content"), self.content)
        self.filled = os.path.join(tmp, "content-filled")
        filled_content(os.path.join(source_dir, "content"), self.filled)
        self.env = dict(env)
        self.env["BACKROAD_CONTENT_DIR"] = self.content
        self.pictures = None
        self.seconds = {}

    def shoot(self, name, args, frames, shrink=SHRINK, size=None, filled=False):
        save = os.path.join(self.tmp, "save-" + name)
        if self.pictures:
            shutil.copytree(self.pictures, os.path.join(save, "pictures"))
        png = os.path.join(self.tmp, name + ".png")
        width, height = size or (WIDTH, HEIGHT)
        cmd = ["xvfb-run", "-a", "-s", f"-screen 0 {width}x{height}x24", self.binary, "--data-dir", save,
               "--fps", "30", "--width", str(width), "--height", str(height), *args, "--frames", str(frames),
               "--shrink", str(shrink), "--screenshot", png]
        env = dict(self.env)
        if filled:
            env["BACKROAD_CONTENT_DIR"] = self.filled
        start = time.monotonic()
        result = subprocess.run(cmd, capture_output=True, text=True, timeout=240, env=env)
        self.seconds[name] = time.monotonic() - start
        if result.returncode != 0:
            raise RuntimeError(f"{name}: exit code {result.returncode}\n--- stderr\n{result.stderr[-3000:]}")
        if self.pictures is None and os.path.isdir(os.path.join(save, "pictures")):
            self.pictures = os.path.join(save, "pictures")
        return png


def main(argv):
    """screen_pictures.py BINARY [--update | --docs] [NAME...]: compare (or with --update, make again)
    the reference pictures of the named screens, or of all; --docs writes the README's screenshots."""
    binary, rest = argv[1], argv[2:]
    update, docs = "--update" in rest, "--docs" in rest
    names = [a for a in rest if a not in ("--update", "--docs")]
    every = [(name, args, frames, None, False) for name, args, frames in SCREENS] + [
        (name, args, frames, size, True) for name, args, frames, size in BANNER_SCREENS]
    unknown = [n for n in names if n not in {s[0] for s in every} | {s[0] for s in DOC_SCREENS}]
    if unknown:
        raise SystemExit(f"no screen named {', '.join(unknown)}; screens: {', '.join(s[0] for s in every)}")
    source = os.environ.get("BACKROAD_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))
    refs = os.path.join(source, "tests", "refs")
    out = os.path.join(os.path.dirname(os.path.abspath(binary)), "refs-diff")
    if not shutil.which("xvfb-run"):
        raise SystemExit("FAIL: xvfb-run is missing (Debian package xvfb)")
    # The leak checker of a sanitizer build: the system's D-Bus library keeps a buffer until exit.
    env = dict(os.environ)
    failures = []
    with tempfile.TemporaryDirectory(prefix="backroad-refs-") as tmp:
        supp = os.path.join(tmp, "lsan.supp")
        with open(supp, "w") as f:
            f.write("leak:libdbus-1.so\n")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS", ""), f"suppressions={supp}"]))
        shooter = Shooter(binary, source, tmp, env)
        if docs:
            screens = {s[0]: s for s in every}
            screens.update({name: (name, args, 0, size, True) for name, args, _, size in DOC_SCREENS})
            for name, file, frames in DOCS:
                if not names or name in names:
                    _, args, _, size, filled = screens[name]
                    shutil.copyfile(shooter.shoot(name, args, frames, shrink=1, size=size, filled=filled),
                                    os.path.join(source, "docs", file))
                    print(f"docs/{file}: written ({shooter.seconds[name]:.1f} s)")
            return
        for name, args, frames, size, filled in every:
            if names and name not in names:
                continue
            png = shooter.shoot(name, args, frames, size=size, filled=filled)
            ref = os.path.join(refs, name + ".png")
            if update:
                os.makedirs(refs, exist_ok=True)
                shutil.copyfile(png, ref)
                print(f"{name}: reference written ({shooter.seconds[name]:.1f} s)")
                continue
            if not os.path.exists(ref):
                failures.append(f"{name}: no reference picture {ref} (make it with ./tool refs {name})")
                continue
            shot = read_png(png)
            share, picture = difference(shot, read_png(ref))
            print(f"{name}: {100 * share:.2f} % of the pixels differ ({shooter.seconds[name]:.1f} s)")
            if share > MAX_DIFFERING:
                os.makedirs(out, exist_ok=True)
                shutil.copyfile(png, os.path.join(out, name + "-shot.png"))
                shutil.copyfile(ref, os.path.join(out, name + "-ref.png"))
                if picture:
                    write_png(os.path.join(out, name + "-diff.png"), shot[0], shot[1], picture)
                failures.append(f"{name}: {100 * share:.2f} % of the pixels differ from the reference "
                                f"(at most {100 * MAX_DIFFERING:.2f} %); see {out}/{name}-*.png, and if the "
                                f"change is meant, run ./tool refs {name}")
        # The tolerance must still tell screens apart: a panel opened over the menu is a change.
        if not update and not names:
            share, _ = difference(read_png(os.path.join(tmp, "settings.png")),
                                  read_png(os.path.join(refs, "main-menu.png")))
            if share <= MAX_DIFFERING:
                failures.append(f"the settings panel over the menu differs in only {100 * share:.2f} % of the "
                                "pixels: the comparison is too tolerant")
        print(f"{len(shooter.seconds)} screens in {sum(shooter.seconds.values()):.1f} s")
    if update and not names:
        for f in sorted(os.listdir(refs)):
            if f.endswith(".png") and f[:-4] not in {s[0] for s in every}:
                os.remove(os.path.join(refs, f))
                print(f"{f}: no such screen any more; removed")
    if failures:
        raise SystemExit("FAIL:\n  " + "\n  ".join(failures))
    print("ok")


if __name__ == "__main__":
    import sys

    main(sys.argv)
