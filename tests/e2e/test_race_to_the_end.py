"""A race run to its end through the automation protocol: from the race level panel into the race scene,
the countdown, the race itself (the player's car driven by the racing kit's AI driver, switched on with
the kit's own key), the completion panel, the reward and Next into the second race level."""

import sys
import tempfile

from automation_client import Game, check, run_test

BINARY = sys.argv[1]


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data, Game(
        BINARY, data_dir=data, extra_args=["--scene", "LevelSelection"], close_ads=True
    ) as game:
        game.setpref("RaceAutopilot", int=1)
        game.setpref("coins", int=50)
        game.step(2)
        game.click("playMode5")
        game.click(path="LevelSelection/LevelSelectionRacing/LevelsPanelRaceing/1")
        game.wait_scene("Racing", timeout=10)
        game.step(2)
        check(game.find(name="RaceTrack1")["activeInHierarchy"], "race level 1 not active", game)
        check(game.find(name="CountdownText")["text"] == "3", "no countdown at the start", game)
        game.wait_for(name="CountdownText", text="GO!", timeout=4)

        # The race: two laps of the first circuit against two slow opponents.
        game.wait_for(name="CompletePanal", active=True, timeout=240)
        check("LevelComplete" in game.events(), "no LevelComplete event", game)
        check(game.find(name="PositionText")["text"].startswith("1/"), "the winner is not shown first", game)
        coins = game.pref("coins")["value"]
        check(coins > 50, f"no reward paid: {coins} coins", game)
        check(any("Complete is  " + str(coins) in line["text"] for line in game.logs()),
              "the coin total is not logged", game)

        game.click(path="HUD/CompletePanal/Box/NextBtn")
        check(game.pref("LevelRacing")["value"] == 2, "the second race level is not open", game)
        check(game.pref("level_id1")["value"] == 2, "level_id1 not written", game)
        # The loading bar reloads the race scene with the second level.
        game.wait_for(name="RaceTrack2", active=True, timeout=10)
        check(game.find(name="LevelText")["text"].startswith("Race 2 - "), "not the second level", game)


if __name__ == "__main__":
    run_test(main)
