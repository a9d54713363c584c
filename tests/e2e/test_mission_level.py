"""A whole main-mode level played through the automation protocol: the call, the conversation, the walk to
the truck, getting in, the drive (by the autopilot) to the pick-up and the destination, the reward and the
next level."""

import sys
import tempfile

from automation_client import Game, check, run_test

BINARY = sys.argv[1]


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        with Game(BINARY, data_dir=data, extra_args=("--scene", "MainMenu"), close_ads=True) as game:
            game.setpref("playMode", int=1)
            game.setpref("Mode", int=1)
            game.setpref("coins", int=0)
        with Game(BINARY, data_dir=data, extra_args=("--scene", "Gameplay"), close_ads=True) as game:
            # The phone rings a second in.
            game.wait_for(name="phoneCallPanel", active=True, timeout=2)
            check(game.find(name="Timer_txt")["text"] in ("01:49", "01:48"), "timer a second in", game)
            game.click("acceptCall")
            game.wait(0.5)
            check(game.find(name="fakeCharacter")["activeInHierarchy"], "no one on the phone", game)
            check(game.find(name="conversation")["text"].startswith("Hello?"), "first line of the call", game)
            check(game.find(name="ObjectivePanel")["activeInHierarchy"], "no objective during the call", game)
            game.wait_for(name="goToTheTruck", active=True, timeout=12)
            check(game.find(name="characterPlayer")["activeInHierarchy"], "character not back after the call", game)

            # Walk straight ahead to the truck until the button shows.
            game.call("key", name="W", down=True)
            game.wait_for(name="enterTruckBtn", active=True, timeout=5)
            game.call("key", name="W", down=False)
            game.click("enterTruckBtn")
            game.step(2)
            check(not game.find(name="characterPlayer")["activeInHierarchy"], "character still out", game)
            check(game.find(name="PickUp")["activeInHierarchy"], "no pick-up point once in the truck", game)

            # The autopilot from the pause menu drives the way.
            game.click("gamePause")
            check(game.call("timescale")["value"] == 0, "pause did not stop time", game)
            game.click("autoDrive")
            game.wait_for(name="AdsPanal", active=True, timeout=60)
            game.wait_for(name="levelCompleteText", active=True, timeout=90)
            game.wait_for(name="LevelComplete", active=True, timeout=3)
            game.step(60)  # the reward counts up from 0 in 0.6 s of real time, also while the game is paused
            check(game.find(name="levelCompleteReward")["text"] == "100", "reward shown", game)
            check(game.pref("coins")["value"] == 100, f"coins paid: {game.pref('coins')}", game)
            check(game.pref("Level")["value"] == 2, "next level opened", game)
            check("LevelComplete" in game.events(), "no completion event", game)

            game.click(path="HUD/LevelComplete/Box/NextBtn")
            game.wait_for(name="phoneCallPanel", active=True, timeout=15)
            check(game.find(name="Mode2AllLevelsObjective")["text"].startswith("Collect the crates"),
                  "second level's objective", game)


if __name__ == "__main__":
    run_test(main)
