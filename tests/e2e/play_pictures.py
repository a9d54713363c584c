"""Takes the README's pictures that need a level played to its end (a race won, a mission completed), in a
window under Xvfb with the autopilot driving and the banners filled, and writes them into docs/. Not part
of the test suite (each plays a level for a minute or two):

    python3 tests/e2e/play_pictures.py build/release/src/app/backroad [NAME ...]

(The trailer in tow is written by the route test: BACKROAD_SHOTS=docs ./tool ctest debug -R RouteDraws.)
"""

import os
import shutil
import sys
import tempfile

from automation_client import Game
from screen_pictures import filled_content

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def race_won(game):
    game.setpref("RaceAutopilot", int=1)
    game.step(2)
    game.click("playMode5")
    game.click(path="LevelSelection/LevelSelectionRacing/LevelsPanelRaceing/1")
    game.wait_scene("Racing", timeout=20)
    game.wait_for(name="CompletePanal", active=True, timeout=300)
    game.wait(1.0)


def mission_complete(game):
    game.setpref("Level", int=1)
    game.step(2)
    game.click("playMode1")
    game.click(path="LevelSelection/LevelSelections/LevelsPanel/1")
    game.wait_scene("Gameplay", timeout=20)
    game.wait_for(name="phoneCallPanel", active=True, timeout=10)
    game.click("acceptCall")
    game.click("gamePause")
    game.click("autoDrive")
    game.wait_for(name="LevelComplete", active=True, timeout=300)
    game.wait(1.5)


PICTURES = {
    "race-won": ("screenshot-race-won.png", race_won),
    "complete": ("screenshot-complete.png", mission_complete),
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
            file, play = PICTURES[name]
            data = os.path.join(tmp, "save-" + name)
            with Game(binary, data_dir=data, extra_args=("--scene", "LevelSelection", "--fps", "30"),
                      timeout=600, close_ads=True, window=(1280, 720)) as game:
                play(game)
                shot = game.screenshot(f"{name}.png")
                shutil.copyfile(shot["path"], os.path.join(SOURCE, "docs", file))
                print(f"docs/{file}: written", flush=True)


if __name__ == "__main__":
    main(sys.argv)
