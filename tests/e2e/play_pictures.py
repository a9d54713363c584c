"""Takes the README's pictures that need a level played (a race won, a mission completed or paused),
the menus walked from the splash, or a player's history (the daily reward of a third day, the
cross-promotion tiles with their pictures), in a window under Xvfb with the autopilot driving and every
ad request filled, and writes them into docs/. Not part of the test suite (a race takes a minute or two):

    python3 tests/e2e/play_pictures.py build/release/src/app/backroad [NAME ...]

(The trailer in tow is written by the route test: BACKROAD_SHOTS=docs ./tool ctest debug -R RouteDraws.)
"""

import datetime
import http.server
import os
import shutil
import sys
import tempfile
import threading
from functools import partial

from automation_client import Game
from screen_pictures import filled_content, write_png

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def race_won(mode_button, levels_panel, game):
    """Race 1 of a mode's list, driven by the autopilot to its win."""
    game.setpref("RaceAutopilot", int=1)
    game.step(2)
    game.click(mode_button)
    game.click(path=f"LevelSelection/{levels_panel}/1")
    game.wait_scene("Racing", timeout=20)
    game.wait_for(name="CompletePanal", active=True, timeout=300)
    game.wait(1.0)


def mission_level_1(game):
    """Into the first mission level, its call taken."""
    game.setpref("Level", int=1)
    game.step(2)
    game.click("playMode1")
    game.click(path="LevelSelection/LevelSelections/LevelsPanel/1")
    game.wait_scene("Gameplay", timeout=20)
    game.wait_for(name="phoneCallPanel", active=True, timeout=10)
    game.click("acceptCall")


def mission_walk(game):
    """On foot after the call, told to walk to the truck."""
    mission_level_1(game)
    game.wait_for(name="goToTheTruck", active=True, timeout=60)
    game.wait(1.0)


def mission_complete(game):
    mission_level_1(game)
    game.click("gamePause")
    game.click("autoDrive")
    game.wait_for(name="LevelComplete", active=True, timeout=300)
    game.wait(1.5)


def mission_paused(game):
    mission_level_1(game)
    game.wait(2.0)
    game.click("gamePause")
    game.wait(1.0)


def modes_with_banners(game):
    # From the splash, as a player first meets the game: the menus put both small banners up.
    game.wait_for(name="consentAccept", active=True, timeout=20)
    game.click("consentAccept")
    game.wait_scene("MainMenu", timeout=20)
    game.wait(2.0)
    if game.find(name="CloseReawardPanel").get("activeInHierarchy"):
        game.click("CloseReawardPanel")
    game.click("PlayBtn")
    game.wait_scene("PlayerSelection", timeout=20)
    game.click("PlayBtn")
    game.wait_scene("LevelSelection", timeout=20)
    game.wait(2.0)


def consent(game):
    game.wait_for(name="consentAccept", active=True, timeout=20)
    game.wait(1.0)


def daily_reward(game):
    game.wait_for(name="DailyRewardPanel", active=True, timeout=10)
    game.wait(1.5)


def cross_promotion(game):
    # The tiles' pictures arrive from the local server a moment after the menu shows.
    game.wait(4.0)
    if game.find(name="CloseReawardPanel").get("activeInHierarchy"):
        game.click("CloseReawardPanel")
    game.wait(1.0)


def tile_picture(kind):
    """A 300 x 220 promotional picture: sky, road and grass, and a yellow bus or a red tractor."""
    w, h = 300, 220
    pixels = []
    for y in range(h):
        t = min(y, 150) / 150
        sky = (int(90 + 80 * t), int(150 + 60 * t), int(230 - 20 * t))
        pixels.extend([sky if y < 150 else (70, 72, 78) if y < 162 else (78, 150, 64)] * w)

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            pixels[y * w + x0 : y * w + x1] = [colour] * (x1 - x0)

    def disc(cx, cy, r, colour):
        for y in range(cy - r, cy + r):
            for x in range(cx - r, cx + r):
                if (x - cx) ** 2 + (y - cy) ** 2 < r * r:
                    pixels[y * w + x] = colour

    tyre, hub = (25, 25, 28), (170, 170, 175)
    if kind == "bus":
        rect(50, 70, 250, 140, (236, 186, 40))
        rect(50, 118, 250, 126, (40, 80, 160))
        for x in range(64, 236, 44):
            rect(x, 82, x + 32, 106, (200, 228, 245))
        for cx in (95, 205):
            disc(cx, 142, 18, tyre)
            disc(cx, 142, 8, hub)
    else:
        rect(70, 100, 230, 135, (200, 45, 40))  # bonnet and body
        rect(150, 55, 215, 102, (200, 45, 40))  # cab
        rect(160, 63, 205, 95, (200, 228, 245))
        rect(92, 80, 100, 100, (60, 60, 64))  # exhaust stack
        disc(185, 128, 32, tyre)
        disc(185, 128, 13, (236, 186, 40))
        disc(95, 142, 18, tyre)
        disc(95, 142, 8, (236, 186, 40))
    return w, h, pixels


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class TileServer:
    """Serves the tiles' pictures and links on 127.0.0.1 for as long as it is open."""

    def __init__(self, folder):
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), partial(QuietHandler, directory=folder))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def serve_tiles(tmp, content):
    """Pictures for the two tiles of content/links.json, served locally; the content copy (whose other
    addresses lead nowhere) points at them."""
    folder = os.path.join(tmp, "promo")
    for name, kind in (("citybus", "bus"), ("farmtractor", "tractor")):
        os.makedirs(os.path.join(folder, name))
        write_png(os.path.join(folder, name, "tile.png"), *tile_picture(kind))
        with open(os.path.join(folder, name, "link.txt"), "w") as f:
            f.write(f"https://store.example.com/apps/details?id=com.backroad.{name}\n")
    server = TileServer(folder)
    path = os.path.join(content, "links.json")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace("http://127.0.0.1:9/promo.backroad.example.com/", server.url))
    return server


def today():
    """The local calendar day as the game counts it (days since 1970-01-01)."""
    return datetime.date.today().toordinal() - datetime.date(1970, 1, 1).toordinal()


def jungle_race(game):
    # The jungle's races have no list of their own: the race scene opens them in the main mode.
    game.wait_scene("Racing", timeout=20)
    game.wait(22.0)


# Saved before the game starts, for pictures whose scene the game starts in.
PREFS = {"race-jungle": {"playMode": 1, "Mode": 1, "RaceAutopilot": 1},
         # Two days paid in a row, the last one yesterday: today is the third.
         "daily-reward": {"DailyRewardDay": lambda: today() - 1, "DailyRewardStreak": 2, "coins": 350}}

# name: (file, how it is reached, window size, the scene the game starts in)
PICTURES = {
    "race-won": ("screenshot-race-won.png", partial(race_won, "playMode5", "LevelSelectionRacing/LevelsPanelRaceing"),
                 (1280, 720), "LevelSelection"),
    "complete": ("screenshot-complete.png", mission_complete, (1280, 720), "LevelSelection"),
    "walk": ("screenshot-walk.png", mission_walk, (1280, 720), "LevelSelection"),
    "race-result-banner": ("screenshot-race-result-banner.png",
                           partial(race_won, "playMode7", "LevelSelectionSnow/LevelsPanelSnow"), (1280, 720),
                           "LevelSelection"),
    "pause-banner": ("screenshot-pause-banner.png", mission_paused, (1280, 720), "LevelSelection"),
    "pause-banner-phone": ("screenshot-pause-banner-phone.png", mission_paused, (2400, 1080), "LevelSelection"),
    "race-jungle": ("screenshot-race-jungle.png", jungle_race, (1280, 720), "Racing"),
    "banner-placement": ("screenshot-banner-placement.png", modes_with_banners, (1280, 720), None),
    "consent": ("screenshot-consent-form.png", consent, (1280, 720), None),
    "daily-reward": ("screenshot-daily-reward.png", daily_reward, (1280, 720), "MainMenu"),
    "cross-promotion": ("screenshot-cross-promotion.png", cross_promotion, (1280, 720), "MainMenu"),
}


def main(argv):
    binary, names = argv[1], argv[2:] or list(PICTURES)
    unknown = [n for n in names if n not in PICTURES]
    if unknown:
        raise SystemExit(f"no picture named {', '.join(unknown)}; pictures: {', '.join(PICTURES)}")
    with tempfile.TemporaryDirectory(prefix="backroad-play-pictures-") as tmp:
        content = os.path.join(tmp, "content")
        filled_content(os.path.join(SOURCE, "content"), content)
        os.environ["BACKROAD_CONTENT_DIR"] = content
        server = serve_tiles(tmp, content)
        for name in names:
            file, play, size, scene = PICTURES[name]
            data = os.path.join(tmp, "save-" + name)
            if name in PREFS:
                with Game(binary, data_dir=data, extra_args=("--scene", "MainMenu")) as game:
                    for key, value in PREFS[name].items():
                        game.setpref(key, int=int(value() if callable(value) else value))
            args = ("--fps", "30") + (("--scene", scene) if scene else ())
            phone = "android" if size[0] > 2000 else None  # a phone's size is a phone's game
            with Game(binary, data_dir=data, platform=phone, extra_args=args, timeout=600, close_ads=True,
                      window=size) as game:
                play(game)
                shot = game.screenshot(f"{name}.png")
                shutil.copyfile(shot["path"], os.path.join(SOURCE, "docs", file))
                print(f"docs/{file}: written", flush=True)
        server.close()


if __name__ == "__main__":
    main(sys.argv)
