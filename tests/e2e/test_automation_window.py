"""The automation protocol driving the game in a real window (under Xvfb): the window shows each frame the
commands run, and "screenshot" writes the frame just drawn under the data directory. Headless there is no
picture to take, and the command says so."""

import os
import sys
import tempfile

from automation_client import AutomationError, Game, check, run_test
from screen_pictures import read_png

BINARY = sys.argv[1]


def pixel(picture, x, y):
    width, _, pixels = picture
    return pixels[y * width + x][:3]


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        with Game(BINARY, data_dir=data, window=(1280, 720)) as game:
            game.wait(2)
            shot = game.screenshot("shots/consent.png")
            check(shot["path"] == os.path.join(data, "shots", "consent.png"), f"written elsewhere: {shot}", game)
            check((shot["width"], shot["height"]) == (1280, 720), f"not the window's size: {shot}", game)
            consent = read_png(shot["path"])
            # The consent form's light panel over the dark splash.
            check(min(pixel(consent, 400, 200)) > 200, f"no consent panel drawn: {pixel(consent, 400, 200)}", game)
            check(max(pixel(consent, 100, 100)) < 60, f"the splash is not dark: {pixel(consent, 100, 100)}", game)

            game.click("consentAccept")
            game.step(2)
            after = read_png(game.screenshot("shots/after.png")["path"])
            # The form is gone (the app-open ad of a first start may show there now).
            check(min(pixel(after, 400, 200)) < 180, "the picture is not of the frame just drawn", game)
            for bad in ("../outside.png", "/tmp/outside.png", "shot.bmp"):
                answer = game.send({"cmd": "screenshot", "file": bad})
                check(not answer["ok"] and "under the data directory" in answer["error"], f"{bad}: {answer}", game)

        with Game(BINARY, data_dir=data) as game:
            game.step(1)
            try:
                game.screenshot()
                check(False, "a headless game took a screenshot", game)
            except AutomationError as e:
                check("no window" in str(e), f"unclear refusal: {e}", game)


if __name__ == "__main__":
    run_test(main)
