"""Takes the README's pictures that need a level played (a race won, a mission completed or paused)
or the menus walked from the splash, in a window under Xvfb with the autopilot driving and every ad
request filled, and writes them into docs/. Not part of the test suite (a race takes a minute or two):

    python3 tests/e2e/play_pictures.py build/release/src/app/backroad [NAME ...]

(The trailer in tow is written by the route test: BACKROAD_SHOTS=docs ./tool ctest debug -R RouteDraws.)
"""

import os
import shutil
import sys
import tempfile
from functools import partial

from automation_client import Game
from screen_pictures import filled_content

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


def jungle_race(game):
    # The jungle's races have no list of their own: the race scene opens them in the main mode.
    game.wait_scene("Racing", timeout=20)
    game.wait(22.0)


# Saved before the game starts, for pictures whose scene the game starts in.
PREFS = {"race-jungle": {"playMode": 1, "Mode": 1, "RaceAutopilot": 1}}

# name: (file, how it is reached, window size, the scene the game starts in)
PICTURES = {
    "race-won": ("screenshot-race-won.png", partial(race_won, "playMode5", "LevelSelectionRacing/LevelsPanelRaceing"),
                 (1280, 720), "LevelSelection"),
    "complete": ("screenshot-complete.png", mission_complete, (1280, 720), "LevelSelection"),
    "race-result-banner": ("screenshot-race-result-banner.png",
                           partial(race_won, "playMode7", "LevelSelectionSnow/LevelsPanelSnow"), (1280, 720),
                           "LevelSelection"),
    "pause-banner": ("screenshot-pause-banner.png", mission_paused, (1280, 720), "LevelSelection"),
    "pause-banner-phone": ("screenshot-pause-banner-phone.png", mission_paused, (2400, 1080), "LevelSelection"),
    "race-jungle": ("screenshot-race-jungle.png", jungle_race, (1280, 720), "Racing"),
    "banner-placement": ("screenshot-banner-placement.png", modes_with_banners, (1280, 720), None),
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
        for name in names:
            file, play, size, scene = PICTURES[name]
            data = os.path.join(tmp, "save-" + name)
            if name in PREFS:
                with Game(binary, data_dir=data, extra_args=("--scene", "MainMenu")) as game:
                    for key, value in PREFS[name].items():
                        game.setpref(key, int=value)
            args = ("--fps", "30") + (("--scene", scene) if scene else ())
            phone = "android" if size[0] > 2000 else None  # a phone's size is a phone's game
            with Game(binary, data_dir=data, platform=phone, extra_args=args, timeout=600, close_ads=True,
                      window=size) as game:
                play(game)
                shot = game.screenshot(f"{name}.png")
                shutil.copyfile(shot["path"], os.path.join(SOURCE, "docs", file))
                print(f"docs/{file}: written", flush=True)


if __name__ == "__main__":
    main(sys.argv)
