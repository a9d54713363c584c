#!/usr/bin/env python3
"""The web version in headless Chromium on a phone's screen (2400 x 1080 landscape, touch on): the splash,
then the main menu; the first tap takes the whole screen and keeps it awake; taps through the settings
(tilt steering), the vehicle selection and into the free-drive level, a screenshot of each checked not
blank; the motion sensor tilted through a DevTools override steers the truck; the page hidden stands the
game's time and writes the saves; held upright the page shows its turn-your-phone screen. The sound
setting is changed by a tap. The page must be installable (no installability errors) and its service
worker must have kept the game: with the network cut and the server stopped, a reload reaches the main
menu again with the sound setting still there. A new build served in place of the first replaces the
worker's cache with its own on a reload. The server must not hand out the build folder's other
files. Everything is served and driven on 127.0.0.1. With --bench it also prints the page's download
size, the times to the first frame and to the main menu (first visit and offline), and the frames per
second in the free-drive level.

  web/browser_test.py --root build/web/out [--shots DIR] [--bench]
"""

import argparse
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zlib

try:
    import websocket  # Debian's python3-websocket
except ImportError:  # a python3 of its own on PATH: Debian's packages are still where Debian put them
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket

HERE = os.path.dirname(os.path.abspath(__file__))
# The phone: CSS size, device pixel ratio (2400 x 1080 device pixels).
PHONE = {"width": 800, "height": 360, "deviceScaleFactor": 3, "mobile": True,
         "screenOrientation": {"type": "landscapePrimary", "angle": 90}}


BENCH_PHONE = {**PHONE, "width": 915, "height": 412, "deviceScaleFactor": 2.625}
PORTRAIT = {**PHONE, "width": 360, "height": 800,
            "screenOrientation": {"type": "portraitPrimary", "angle": 0}}


def tilt(page, y):
    """The phone's accelerometer with gravity (m/s2 along the device's axes): `y` along its long side. The
    browser sends motion events only once every sensor behind them has a reading: the phone holds still."""
    page.call("Emulation.setSensorOverrideReadings", type="accelerometer",
              reading={"xyz": {"x": 0.0, "y": y, "z": (9.80665 ** 2 - y * y) ** 0.5}})
    for still in ("linear-acceleration", "gyroscope"):
        page.call("Emulation.setSensorOverrideReadings", type=still, reading={"xyz": {"x": 0.0, "y": 0.0, "z": 0.0}})


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, probe, timeout, every=0.1):
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"{what}: not within {timeout:.0f} s")
        time.sleep(every)


class Page:
    """A Chromium tab through the DevTools protocol."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("method") == "Runtime.consoleAPICalled":
                args = msg["params"].get("args", [])
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
            elif msg.get("method") == "Runtime.exceptionThrown":
                d = msg["params"]["exceptionDetails"]
                self.console.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise Failure(f"{method}: {msg['error']}")
                return msg.get("result", {})

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise Failure(f"{expression}: {r['exceptionDetails'].get('text')}")
        return r.get("result", {}).get("value")

    def scene(self):
        return self.eval("window.Module && Module._backroad_scene ? UTF8ToString(Module._backroad_scene()) : ''")

    def widget(self, name):
        return self.eval(f"window.Module && Module._backroad_widget ? JSON.parse(UTF8ToString("
                         f"Module.ccall('backroad_widget','number',['string'],[{json.dumps(name)}]))) : null")

    def tap(self, name, timeout=30):
        w = wait_for(f"button {name} ready to tap", lambda: (lambda w: w if w and w["tappable"] else None)(
            self.widget(name)), timeout)
        self.tap_at(w, 0.5)

    def tap_at(self, w, down):
        """Taps widget rect `w` in the middle across, `down` of its height from its top."""
        x, y = w["x"] + w["w"] / 2, w["y"] + w["h"] * down
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        time.sleep(0.15)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        time.sleep(0.3)

    def tap_if_shown(self, name, timeout):
        """Taps a button that may or may not come up (an ad); False when it did not within `timeout`."""
        try:
            self.tap(name, timeout)
            return True
        except Failure:
            return False

    def screenshot(self):
        import base64
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])

    def since_navigation(self):
        """Seconds since this page's navigation started."""
        return self.eval("performance.now()") / 1000.0

    def wait_scene(self, name, timeout):
        wait_for(f"scene {name}", lambda: self.scene() == name, timeout)


def png_pixels(data):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG, as Chromium writes them."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "a screenshot is not a PNG")
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            check(depth == 8 and kind in (2, 6), "unexpected PNG format")
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    bpp = 3 if kind == 2 else 4
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, [[tuple(r[x * bpp:x * bpp + 3]) for x in range(0, width, 8)] for r in rows[::8]]


def check_not_blank(name, png):
    """A screen drawn by the game: more than a cleared canvas (one colour, or a loading page's few)."""
    width, height, rows = png_pixels(png)
    check((width, height) == (2400, 1080), f"{name}: screenshot is {width} x {height}, not the phone's 2400 x 1080")
    counts = {}
    for r in rows:
        for p in r:
            q = (p[0] // 16, p[1] // 16, p[2] // 16)
            counts[q] = counts.get(q, 0) + 1
    total = sum(counts.values())
    top = max(counts.values())
    check(len(counts) >= 4 and top < 0.99 * total,
          f"{name}: the screenshot looks blank ({len(counts)} colours, the commonest on {100 * top // total}%)")


def chromium_binary():
    for name in (os.environ.get("BACKROAD_CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise Failure("no chromium on PATH (set BACKROAD_CHROMIUM)")


def start_chromium(profile):
    args = [chromium_binary(), "--headless=new", "--remote-debugging-port=0", f"--user-data-dir={profile}",
            "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic", "--enable-unsafe-swiftshader",
            "--autoplay-policy=no-user-gesture-required", "--disable-renderer-backgrounding",
            "--disable-background-timer-throttling", "--window-size=800,360", "about:blank"]
    # Chromium's sandbox cannot start as root; the users this test is for are not root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    port_file = os.path.join(profile, "DevToolsActivePort")
    wait_for("chromium's DevTools port", lambda: os.path.exists(port_file) and open(port_file).read().count("\n"),
             30)
    port = int(open(port_file).read().split("\n")[0])
    targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10))
    page = next(t for t in targets if t["type"] == "page")
    return proc, page["webSocketDebuggerUrl"]


def open_game(page, url):
    page.call("Page.navigate", url=url)
    # The splash is first, once the module has loaded and the saves are read back.
    wait_for("the first frame", lambda: page.eval("!!(window.Module && Module.backroadMarks && "
                                                  "Module.backroadMarks.firstFrame)") or (page.console and page.console[-1].startswith("exception") and
                                                  fail_with(page.console[-1])), 90)


def fail_with(what):
    raise Failure(what)


def served_size(root):
    """What the page downloads from web/serve.py to a browser that takes brotli: the build's brotli copy
    where it made one, else the file gzip-compressed."""
    total, parts = 0, {}
    for name in ("index.html", "backroad.js", "index.js", "index.wasm", "index.data"):
        path = os.path.join(root, name)
        if os.path.isfile(path + ".br"):
            parts[name] = os.path.getsize(path + ".br")
        else:
            with open(path, "rb") as f:
                parts[name] = len(zlib.compress(f.read(), 6))
        total += parts[name]
    return total, parts


def serve(root, port):
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "serve.py"), "--root", root, "--port",
                               str(port), "--quiet"], stderr=subprocess.PIPE, text=True)
    wait_for("the web server", lambda: server.stderr.readline().startswith("serve: http"), 15)
    return server


def run(root, shots, bench):
    port = free_port()
    profile = tempfile.mkdtemp(prefix="backroad-chromium-")
    chrome = None
    build_dirs = []
    server = serve(root, port)
    try:
        chrome, ws = start_chromium(profile)
        page = Page(ws)
        page.call("Runtime.enable")
        page.call("Emulation.setDeviceMetricsOverride", **PHONE)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        # The motion sensor the tilt steering reads (devicemotion), lying flat until the test tilts it.
        for sensor in ("accelerometer", "linear-acceleration", "gyroscope"):
            page.call("Emulation.setSensorOverrideEnabled", enabled=True, type=sensor)
        tilt(page, 0.0)
        url = f"http://127.0.0.1:{port}/"
        try:
            urllib.request.urlopen(url + "CMakeCache.txt", timeout=10)
            raise Failure("the server hands out the build folder's CMakeCache.txt")
        except urllib.error.HTTPError as e:
            check(e.code == 404, f"CMakeCache.txt: {e.code}, not 404")
        # The module goes out as the build's brotli copy to a browser that takes brotli, gzip to others.
        with open(os.path.join(root, "index.wasm"), "rb") as f:
            module = f.read()
        packed = os.path.join(root, "index.wasm.br")
        for takes in ("gzip, deflate, br", "gzip, deflate"):
            r = urllib.request.urlopen(urllib.request.Request(url + "index.wasm", headers={"Accept-Encoding": takes}),
                                       timeout=30)
            body, encoding = r.read(), r.headers.get("Content-Encoding")
            if "br" in takes and os.path.isfile(packed):
                with open(packed, "rb") as f:
                    check(encoding == "br" and body == f.read(), f"index.wasm for {takes!r}: not the brotli copy")
            else:
                check(encoding == "gzip" and zlib.decompress(body, 31) == module,
                      f"index.wasm for {takes!r}: not the module gzip-compressed ({encoding})")

        started = time.monotonic()
        open_game(page, url)
        marks = page.eval("Module.backroadMarks")
        first_frame = (marks["firstFrame"] - marks["pageStart"]) / 1000.0
        check(page.scene() == "Splash", f"the game started in {page.scene()!r}, not the splash")
        shots_taken = {}

        def shoot(name):
            png = page.screenshot()
            if shots:
                with open(os.path.join(shots, f"web-{name}.png"), "wb") as f:
                    f.write(png)
            check_not_blank(name, png)
            shots_taken[name] = png

        shoot("splash")
        # A first start asks for consent; then an app-open ad may show.
        page.tap("consentAccept", 40)
        # The first tap: the whole screen (landscape where the browser allows a lock), the screen kept on.
        wait_for("fullscreen after the first tap", lambda: page.eval("!!document.fullscreenElement"), 5)
        wait_for("the screen wake lock", lambda: page.eval("Module.backroadMarks.wakeLock === true"), 5)
        page.tap_if_shown("closeAd", 6)
        page.wait_scene("MainMenu", 40)
        menu_first = page.since_navigation()
        marks = page.eval("Module.backroadMarks")
        # The sound's context was made inside that first tap, and the game's audio device plays through it.
        wait_for("the game's sound on the context of the first tap", lambda: page.eval(
            "!!Module.backroadTapContext && Module.SDL2.audioContext === Module.backroadTapContext && "
            "Module.SDL2.audio !== undefined && Module.backroadTapContext.state === 'running'"), 5)
        page.tap("CloseReawardPanel")
        shoot("main-menu")
        errors = page.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        check(not errors, "the page cannot be installed: " + "; ".join(
            e.get("errorId", "?") + "".join(f" {a.get('name')}={a.get('value')}" for a in e.get("errorArguments", []))
            for e in errors))
        # A setting: sound off, by a tap, must still be off after a reload.
        check(page.widget("soundOff") is not None, "the main menu shows no sound switch")
        page.tap("soundOff")
        wait_for("the sound switch to turn", lambda: page.widget("soundOn") is not None, 5)
        # The tilt scheme, as a player picks it in the settings.
        page.tap("DialogueOpenSettingDialogue")
        page.tap("setTilt")
        if bench:
            page.tap("updateGraphics0")  # Low, the phone's setting
        page.tap("CloseSettingDialogue")
        wait_for("the settings to close", lambda: page.widget("CloseSettingDialogue") is None, 5)
        page.tap("PlayBtn")
        page.wait_scene("PlayerSelection", 30)
        time.sleep(1.0)
        shoot("vehicle-selection")
        page.tap("PlayBtn")
        page.wait_scene("LevelSelection", 30)
        level_from = page.since_navigation() * 1000.0
        page.tap("playMode2")  # free driving: straight into its level
        page.wait_scene("Gameplay", 60)
        time.sleep(2.0)
        level_tasks = [d for t, d in page.eval("Module.backroadMarks.longTasks") or [] if t >= level_from]
        shoot("level")

        # Tilt steering follows the sensor: the phone on its side (landscape, turned 90 degrees), its
        # right edge down a quarter g steers right at half lock, its left edge down steers left.
        for y, want in ((-2.4517, 0.5), (2.4517, -0.5), (0.0, 0.0)):
            tilt(page, y)
            wait_for(f"steering {want:+.1f} with the phone tilted {y:+.2f} m/s2",
                     lambda: abs(page.eval("Module._backroad_steer()") - want) < 0.05, 10)

        # The page hidden (as the browser reports it when another app comes up): game time stands and
        # the saves are written; shown again, the game goes on.
        page.eval("window.backroadSynced = 0; Module.onSavesSynced = () => { window.backroadSynced++; }")
        page.eval("Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
                  "document.dispatchEvent(new Event('visibilitychange'))")
        t0 = page.eval("Module._backroad_game_time()")
        time.sleep(1.0)
        check(page.eval("Module._backroad_game_time()") == t0, "game time went on while the page was hidden")
        wait_for("the saves written as the page hid", lambda: page.eval("window.backroadSynced") > 0, 10)
        page.eval("delete document.visibilityState; document.dispatchEvent(new Event('visibilitychange'))")
        wait_for("game time going on once the page shows", lambda: page.eval("Module._backroad_game_time()") > t0, 10)

        # Held upright, the page asks to be turned sideways.
        page.call("Emulation.setDeviceMetricsOverride", **PORTRAIT)
        wait_for("the turn-your-phone screen", lambda: page.eval(
            "getComputedStyle(document.getElementById('turn')).display") == "flex", 5)
        frames = page.eval("Module._backroad_frames()")
        time.sleep(1.0)
        check(page.eval("Module._backroad_frames()") == frames, "the game draws frames behind the turn-your-phone screen")
        if shots:
            with open(os.path.join(shots, "web-portrait.png"), "wb") as f:
                f.write(page.screenshot())
        page.call("Emulation.setDeviceMetricsOverride", **PHONE)
        wait_for("frames again once the phone is sideways", lambda: page.eval("Module._backroad_frames()") > frames, 10)

        fps = None
        if bench:
            # A phone's landscape screen: 915 x 412 CSS pixels at 2.625 device pixels each. The render
            # scale settles first, then the frames are counted.
            page.call("Emulation.setDeviceMetricsOverride", **BENCH_PHONE)
            time.sleep(12.0)
            f0, t0 = page.eval("Module._backroad_frames()"), time.monotonic()
            time.sleep(10.0)
            fps = (page.eval("Module._backroad_frames()") - f0) / (time.monotonic() - t0)
            settled = page.eval("Module._backroad_render_scale()")
            heap = page.eval("HEAP8.length")
            page.call("Emulation.setDeviceMetricsOverride", **PHONE)

        # Offline: the service worker has cached the game; the network is cut and the server stopped.
        def cached_files():
            return page.eval("navigator.serviceWorker.ready.then(() => caches.keys()).then(k => Promise.all("
                             "k.map(n => caches.open(n).then(c => c.keys())))).then(l => l.map(r => r.length)"
                             ".reduce((a, b) => a + b, 0))")
        wait_for("the service worker's cache", lambda: cached_files() >= 6, 30)

        # A new build replaces the offline copy: build B (a changed script, so a new cache name) served
        # instead of A, a reload installs its worker, which fills its own cache and drops A's.
        def cache_names():
            return page.eval("caches.keys()")
        old_names = cache_names()
        check(len(old_names) == 1, f"one cache for the build, not {old_names}")
        build_b = tempfile.mkdtemp(prefix="backroad-build-b-")
        build_dirs.append(build_b)
        for name in os.listdir(root):
            if name in ("index.html", "index.js", "index.wasm", "index.data", "manifest.webmanifest") or \
                    name.startswith("icon-"):
                shutil.copy(os.path.join(root, name), build_b)
        with open(os.path.join(root, "backroad.js")) as f, open(os.path.join(build_b, "backroad.js"), "w") as g:
            g.write(f.read() + "\n// build B\n")
        with open(os.path.join(root, "sw.js")) as f:
            worker = f.read()
        old_cache = old_names[0]
        new_cache = "backroad-" + zlib.crc32(worker.encode()).to_bytes(4, "big").hex() + "b"
        check(f'"{old_cache}"' in worker, f"the service worker does not name its cache {old_cache}")
        with open(os.path.join(build_b, "sw.js"), "w") as g:
            g.write(worker.replace(f'"{old_cache}"', f'"{new_cache}"'))
        server.terminate()
        server.wait(10)
        server = serve(build_b, port)
        page.call("Page.reload")
        open_game(page, url)
        wait_for(f"build B's cache {new_cache} in place of {old_cache}",
                 lambda: cache_names() == [new_cache] and page.eval(
                     "caches.open(" + json.dumps(new_cache) + ").then(c => c.match('backroad.js'))"
                     ".then(r => r ? r.text() : '').then(t => t.includes('// build B'))"), 30)
        cached = cached_files()
        page.call("Network.enable")
        page.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                  uploadThroughput=-1)
        server.terminate()
        server.wait(10)
        page.call("Page.reload")
        open_game(page, url)
        page.tap_if_shown("closeAd", 12)
        page.wait_scene("MainMenu", 40)
        menu_offline = page.since_navigation()
        check(page.eval("!!navigator.serviceWorker.controller"), "the offline page is not the service worker's")
        page.tap("CloseReawardPanel")
        wait_for("the sound switch", lambda: page.widget("soundOn") or page.widget("soundOff"), 10)
        check(page.widget("soundOn") is not None and page.widget("soundOff") is None,
              "sound was switched off before the reload and is on again after it")
        errors = [c for c in page.console if "exception" in c or "Aborted" in c]
        check(not errors, "the page reported errors: " + "; ".join(errors[:3]))
        print(f"browser test: splash, main menu, vehicle selection and level drawn; installable; "
              f"{cached} files kept offline; the sound setting survived an offline reload "
              f"({time.monotonic() - started:.0f} s)")
        if bench:
            total, parts = served_size(root)
            print(f"bench: download {total / 1e6:.2f} MB as served (brotli where built, else gzip; " +
                  ", ".join(f"{k} {v / 1e6:.2f}" for k, v in parts.items()) + ")")
            print(f"bench: page load to first splash frame {first_frame:.2f} s")
            parts = [ms for _, ms in marks.get("startParts", [])]
            tasks = marks.get("longTasks", [])
            before = [d for t, d in tasks if t < marks["firstFrame"]]
            splash = [d for t, d in tasks if marks["firstFrame"] <= t < menu_first * 1000.0 - 1000.0]
            print(f"bench: the start in {len(parts)} parts, the longest {max(parts, default=0)} ms; long tasks "
                  f"(over 50 ms) up to the first frame {len(before)} (longest {max(before, default=0)} ms), "
                  f"on the splash after it {len(splash)} (longest {max(splash, default=0)} ms, the consent "
                  f"tap's among them)")
            print(f"bench: navigation to the main menu {menu_first:.2f} s first visit, {menu_offline:.2f} s "
                  f"offline (the splash holds 10 s of it and the consent tap)")
            print(f"bench: from the level button into the free-drive level (its loading bar, then the "
                  f"world built): {len(level_tasks)} long tasks, the longest {max(level_tasks, default=0)} ms")
            print(f"bench: free-drive level at Low {fps:.1f} fps at 915 x 412 CSS px x 2.625 (software WebGL), "
                  f"the 3D scene at {settled:.3f} of the screen's resolution; wasm heap {heap / 2**20:.0f} MiB")
        return 0
    except Failure as e:
        print(f"browser test FAILED: {e}", file=sys.stderr)
        try:
            print("page console (last lines):\n  " + "\n  ".join(page.console[-15:]), file=sys.stderr)
        except NameError:
            pass
        return 1
    finally:
        if chrome:
            chrome.terminate()
            try:
                chrome.wait(10)
            except subprocess.TimeoutExpired:
                chrome.kill()
        if server.poll() is None:
            server.terminate()
            server.wait(10)
        shutil.rmtree(profile, ignore_errors=True)
        for d in build_dirs:
            shutil.rmtree(d, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", default=os.path.join(HERE, "..", "build", "web", "out"))
    p.add_argument("--shots", help="also write the screenshots into this folder")
    p.add_argument("--bench", action="store_true", help="print download size, first-frame time and fps")
    args = p.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    sys.exit(run(os.path.abspath(args.root), args.shots, args.bench))


if __name__ == "__main__":
    main()
