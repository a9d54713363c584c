"""A main-mode level played by hand through the automation driver, pressing only what a player presses:
with the keyboard the whole of level 1 from the level panel (call, walk with W A S D, GET IN, drive
to the pick-up and the destination, coins paid, Next opens level 2); with the touch controls level 1
from the call to the cargo loaded at the pick-up (the walk pad, a tap on GET IN, the pedals and the
steering arrows); and a trailer level, 4, by touch to its end: round the trailer, back the hitch onto the
ring with the pedals and the arrows, tow it to the pasture. All ten levels: tests/e2e/mission_by_hand.py."""

import sys
import tempfile

from automation_client import Game, check, run_test
from hand_pilot import Pilot

BINARY = sys.argv[1]


def session(data, level=1):
    game = Game(BINARY, data_dir=data, extra_args=("--scene", "LevelSelection"), close_ads=True)
    game.setpref("Level", int=level)
    game.setpref("coins", int=0)
    return game


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        with session(data) as game:
            pilot = Pilot(game, "keys")
            pilot.open_level(1)
            result = pilot.play_level(time_limit=110)
            check(result["end"] == "complete", f"level 1 with the keyboard: {result}", game)
            check(game.pref("coins")["value"] == 100, f"coins paid: {game.pref('coins')}", game)
            check(game.pref("Level")["value"] == 2, "level 2 not opened", game)
            game.wait_for(name="LevelComplete", active=True, timeout=5)
            pilot.press(path="HUD/LevelComplete/Box/NextBtn")
            game.wait_for(name="phoneCallPanel", active=True, timeout=20)
            check(game.find(name="Mode2AllLevelsObjective")["text"].startswith("Collect the crates"),
                  "Next did not open level 2", game)

    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        with session(data) as game:
            pilot = Pilot(game, "touch")
            pilot.open_level(1)
            check(not game.find(name="SpeedPanel")["activeInHierarchy"], "driving readouts shown on foot", game)
            result = pilot.play_level(time_limit=60, until="AdsPanal")
            check(result["end"] == "AdsPanal", f"level 1 by touch did not reach the pick-up: {result}", game)
            check(game.find(name="SpeedPanel")["activeInHierarchy"], "no speed readout in the truck", game)
            check(game.find(name="Timer_txt")["text"] not in ("", "00:00"), "the clock ran out", game)

    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        with session(data, level=4) as game:
            pilot = Pilot(game, "touch")
            pilot.open_level(4)
            check(game.find(path="Trailer/JointConnector")["found"], "level 4 has no trailer waiting", game)
            result = pilot.play_level(time_limit=130)
            check(result["end"] == "complete" and pilot.couplings == 1, f"level 4 by touch: {result}", game)
            check(game.pref("coins")["value"] == 180, f"coins paid: {game.pref('coins')}", game)
            check(game.pref("Level")["value"] == 5, "level 5 not opened", game)


if __name__ == "__main__":
    run_test(main)
