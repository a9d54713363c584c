"""Plays every main-mode level to its end with the autopilot (the pause menu's Autopilot button) and
prints, per level, how it ended, the clock left and the coins paid. Not part of the test suite (it
simulates minutes of driving):

    python3 tests/e2e/mission_all_levels.py build/debug/src/app/backroad [LEVEL ...]
"""

import json
import sys
import tempfile

from automation_client import Game

BINARY = sys.argv[1]
LEVELS = [int(a) for a in sys.argv[2:]] or list(range(1, 11))


def play(level):
    with tempfile.TemporaryDirectory(prefix="backroad-missions-") as data:
        with Game(BINARY, data_dir=data, extra_args=("--scene", "LevelSelection"), timeout=600, close_ads=True) as game:
            game.setpref("Level", int=11)
            game.setpref("coins", int=0)
            game.step(2)
            game.click("playMode1")
            game.click(path=f"LevelSelection/LevelSelections/LevelsPanel/{level}")
            game.wait_scene("Gameplay", timeout=20)
            game.wait_for(name="phoneCallPanel", active=True, timeout=5)
            game.click("acceptCall")
            game.click("gamePause")
            game.click("autoDrive")
            waited, ended = 0, None
            while waited < 240 and ended is None:
                game.wait(2)
                waited += 2
                # A chest brakes the truck until its panel's OK is pressed, as a player would.
                if game.find(name="OkbtnChast").get("activeInHierarchy"):
                    game.click("OkbtnChast")
                events = game.events()
                if "LevelComplete" in events:
                    ended = "complete"
                elif "LevelFailed" in events:
                    ended = "failed"
            return {"level": level, "end": ended or f"nothing after {waited} s",
                    "clock": game.find(name="Timer_txt")["text"], "coins": game.pref("coins")["value"],
                    "level after": game.pref("Level")["value"]}


def main():
    for level in LEVELS:
        print(json.dumps(play(level)), flush=True)


if __name__ == "__main__":
    main()
