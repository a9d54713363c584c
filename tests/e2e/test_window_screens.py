"""backroad in a window under Xvfb (Mesa's software OpenGL): screenshots of the main menu and of the vehicle
selection show their scenes (not blank, the Play button stands out from the background, the coin label's
text is drawn); clicks where buttons are drawn take the game from the splash through the menu and the
vehicle selection to the level panel, with sound coming out of the audio device; without a display the
game says so and runs headless."""

import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from screen_pictures import read_png as read_png_pixels  # noqa: E402

BINARY = sys.argv[1]
WIDTH, HEIGHT = 1280, 720


def fail(message, result=None):
    if result is not None:
        sys.stderr.write(f"--- stdout\n{result.stdout}\n--- stderr\n{result.stderr}\n")
    sys.exit(f"FAIL: {message}")


def check(condition, message, result=None):
    if not condition:
        fail(message, result)


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    try:
        width, height, pixels = read_png_pixels(path)
    except ValueError as e:
        fail(str(e))
    return width, height, [pixels[y * width : (y + 1) * width] for y in range(height)]


def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def region(rows, rect):
    left, top, right, bottom = (int(round(v)) for v in rect)
    return [rows[y][x] for y in range(max(top, 0), min(bottom, len(rows))) for x in range(max(left, 0), min(right, len(rows[0])))]


def most_common(pixels):
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    return max(counts.items(), key=lambda kv: kv[1])


def widget(layout, name):
    for w in layout["widgets"]:
        if w["name"] == name:
            return w
    return None


# Under the leak checker: the system's D-Bus library, which SDL's X11 video opens, keeps a buffer until exit.
LEAK_SUPPRESSIONS = "leak:libdbus-1.so\n"


def window_env(tmp):
    """The environment for a window run; with a leak checker, its suppressions for system libraries."""
    path = os.path.join(tmp, "lsan.supp")
    with open(path, "w") as f:
        f.write(LEAK_SUPPRESSIONS)
    env = dict(os.environ)
    env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS", ""), f"suppressions={path}"]))
    return env


def shoot(name, tmp, *args, env=None):
    """Runs the game in a window under Xvfb; returns (rows, layout, result)."""
    png = os.path.join(tmp, name + ".png")
    layout = os.path.join(tmp, name + ".json")
    cmd = ["xvfb-run", "-a", "-s", f"-screen 0 {WIDTH}x{HEIGHT}x24", BINARY, "--data-dir", os.path.join(tmp, "save"),
           *args, "--screenshot", png, "--layout", layout]
    run_env = window_env(tmp)
    run_env.update(env or {})
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=240, env=run_env)
    check(result.returncode == 0, f"{name}: exit code {result.returncode}", result)
    # A simulated ad network without an ad to give logs that as an error line, as real ones do.
    errors = [l for l in result.stderr.splitlines() if l.startswith("[error]") and "failed to load an ad" not in l]
    check(not errors, f"{name}: errors in the log: {errors}", result)
    width, height, rows = read_png(png)
    check((width, height) == (WIDTH, HEIGHT), f"{name}: screenshot is {width} x {height}")
    with open(layout) as f:
        return rows, json.load(f), result


def check_scene(name, rows, layout, result):
    everything = [p for row in rows for p in row]
    background, count = most_common(everything)
    check(count < 0.9 * len(everything), f"{name}: one colour fills {count} of {len(everything)} pixels", result)
    check(len(set(everything)) > 50, f"{name}: too few colours for a drawn screen", result)

    play = widget(layout, "PlayBtn")
    check(play is not None, f"{name}: no PlayBtn on screen", result)
    play_px = region(rows, play["rect"])
    play_colour, play_count = most_common(play_px)
    check(play_count > 0.5 * len(play_px), f"{name}: the Play button is not one solid colour", result)
    check(distance(play_colour, background) > 60, f"{name}: Play {play_colour} looks like the background {background}", result)
    # Its caption is drawn on it.
    check(any(distance(p, play_colour) > 100 for p in play_px), f"{name}: no caption on the Play button", result)

    coins = widget(layout, "CashText")
    check(coins is not None and coins.get("text"), f"{name}: no coin label", result)
    coin_px = region(rows, coins["rect"])
    coin_bg, _ = most_common(coin_px)
    inked = sum(1 for p in coin_px if distance(p, coin_bg) > 100)
    check(inked >= 20, f"{name}: the coin label's text '{coins['text']}' is not drawn ({inked} pixels)", result)
    check(inked < 0.5 * len(coin_px), f"{name}: the coin label is a block, not text", result)


def main():
    check(shutil.which("xvfb-run") is not None, "xvfb-run is missing (Debian package xvfb)")
    with tempfile.TemporaryDirectory(prefix="backroad-window-") as tmp:
        # The main menu opens its reward panel on every visit, over the Play button; a click on the
        # panel's Close button where it is drawn takes it away.
        rows, layout, result = shoot("menu-panel", tmp, "--scene", "MainMenu", "--frames", "20")
        check(widget(layout, "ReawardPanel") is not None, "the reward panel is not open on arrival", result)
        panel_play = region(rows, widget(layout, "PlayBtn")["rect"])

        rows, layout, result = shoot("main-menu", tmp, "--scene", "MainMenu", "--click", "CloseReawardPanel",
                                     "--frames", "30")
        check("clicking CloseReawardPanel" in result.stderr, "the click was not made", result)
        check(widget(layout, "ReawardPanel") is None, "a click on Close left the reward panel open", result)
        check_scene("main menu", rows, layout, result)
        menu_play = region(rows, widget(layout, "PlayBtn")["rect"])
        check(most_common(menu_play)[0] != most_common(panel_play)[0], "the panel did not hide the Play button")

        rows, layout, result = shoot("vehicle-selection", tmp, "--scene", "PlayerSelection", "--frames", "30")
        check_scene("vehicle selection", rows, layout, result)

    with tempfile.TemporaryDirectory(prefix="backroad-flow-") as tmp:
        # The player's way from the splash to the level panel, by clicks where the buttons are drawn;
        # SDL's disk audio driver writes what the device plays to a file.
        sound = os.path.join(tmp, "sound.raw")
        # A player's first start: the consent form, then the app-open ad if the network had one.
        rows, layout, result = shoot("level-panel", tmp, "--click", "consentAccept", "--click", "closeAd?",
                                     "--click", "CloseReawardPanel", "--click", "PlayBtn",
                                     "--click", "PlayBtn", "--click", "playMode1", "--frames", "10",
                                     env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": sound})
        err = result.stderr
        order = [err.find(f"scene loaded: {s}") for s in ("Splash (0)", "MainMenu (1)", "PlayerSelection (2)",
                                                          "LevelSelection (3)")]
        check(all(i >= 0 for i in order) and order == sorted(order), "the scenes did not follow each other", result)
        check(err.count("window: clicking") >= 5, "not every click was made", result)
        check(widget(layout, "ModeSelection") is None, "the mode buttons are still up", result)
        panel = [w for w in layout["widgets"] if w.get("text") == "MISSIONS"]
        check(panel and widget(layout, "1") is not None, "no mission level panel with level 1", result)
        level1 = region(rows, widget(layout, "1")["rect"])
        check(distance(most_common(level1)[0], most_common([p for r in rows for p in r])[0]) > 60,
              "level 1 does not stand out", result)
        check("audio: " in err and "(disk)" in err, "the sound device did not open", result)
        samples = array.array("f")
        with open(sound, "rb") as f:
            samples.frombytes(f.read())
        seconds = len(samples) / 2 / 48000
        check(seconds > 5, f"only {seconds:.1f} s of sound came out", result)
        loud = math.sqrt(sum(x * x for x in samples) / len(samples))
        check(loud > 0.01 and max(abs(x) for x in samples) <= 1.0, f"the sound is silent or clipped (rms {loud})",
              result)

    with tempfile.TemporaryDirectory(prefix="backroad-nodisplay-") as tmp:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        run = lambda *a: subprocess.run([BINARY, "--data-dir", tmp, *a], capture_output=True, text=True, env=env,
                                        timeout=120)
        headless = run("--seconds", "0.5")
        check(headless.returncode == 0, "no display: the game did not run headless", headless)
        check("no display" in headless.stderr and "running headless" in headless.stderr,
              "no display: no plain note", headless)
        check("headless: stopped after 30 frames" in headless.stderr, "no display: the headless game did not run", headless)
        shot = run("--screenshot", os.path.join(tmp, "x.png"))
        check(shot.returncode == 1 and "cannot take a screenshot" in shot.stderr,
              "no display: a screenshot must fail plainly", shot)
        bad = run("--headless", "--scene", "Nowhere")
        check(bad.returncode == 2 and "no scene named 'Nowhere'" in bad.stderr, "an unknown --scene is not refused", bad)
        scene = run("--headless", "--scene", "LevelSelection", "--seconds", "0.1")
        check(scene.returncode == 0 and "scene loaded: LevelSelection (3)" in scene.stderr
              and "scene loaded: Splash" not in scene.stderr, "--scene does not start in that scene", scene)
    print("ok")


if __name__ == "__main__":
    main()
