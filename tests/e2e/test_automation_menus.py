"""The way a player takes into the game, driven through the automation protocol: splash, main menu, the
loading bar, vehicle selection and the mode screen's level panel."""

import sys
import tempfile

from automation_client import Game, check, run_test

BINARY = sys.argv[1]


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data, Game(BINARY, data_dir=data, close_ads=True) as game:
        # A first start asks for consent (answered headless like any panel) before the menu comes.
        game.wait(2)
        check(game.find(name="ConsentForm")["activeInHierarchy"], "no consent form at the first start", game)
        game.click("consentAccept")
        game.wait(0.1)
        check(not game.find(name="ConsentForm")["found"], "the consent form stayed after the answer", game)
        game.wait_scene("MainMenu", timeout=11)
        check(game.scene()["index"] == 1, "main menu index", game)
        # The ad manager reports its own start-up events beside the screen's.
        screens = [e for e in game.events() if not e.startswith(("Admob", "velt_", "adnet."))]
        check(screens == ["MainMenu"], "events on reaching the menu", game)

        # Play opens the loading bar, which fills on game time and then loads the vehicle selection.
        check(not game.find(name="LoadingScreen")["activeSelf"], "loading screen open before Play", game)
        game.click("PlayBtn")
        game.wait(0.5)
        bar = game.find(path="MainMenu/LoadingScreen/Track/filBar")
        check(game.find(name="LoadingScreen")["activeInHierarchy"], "no loading screen after Play", game)
        check(0.0 < bar["fill"] < 1.0, f"loading bar fill {bar.get('fill')} half a second in", game)
        check(game.find(name="LoadingCountTEXT")["text"].endswith("%"), "no percentage on the bar", game)
        game.wait_scene("PlayerSelection", timeout=10)
        check("PlayrSeletion" in game.events(), "no vehicle-selection event", game)

        # The first vehicle is the player's from the start: Play stores it and moves on to the modes.
        play = game.find(name="PlayBtn")
        check(play["found"] and play["activeInHierarchy"], f"no play button for the first vehicle: {play}", game)
        game.click("PlayBtn")
        check(game.pref("selectedPlayer")["value"] == 0, "chosen vehicle not stored", game)
        game.wait_scene("LevelSelection", timeout=10)
        check("LevelSeletion" in game.events(), "no level-selection event", game)

        # The main mode opens its level panel with level 1 ready to play.
        check(not game.find(name="LevelSelections")["activeInHierarchy"], "level panel open before a mode", game)
        game.click("playMode1")
        check(game.find(name="LevelSelections")["activeInHierarchy"], "level panel not open", game)
        level1 = game.find(name="1")
        check(level1["activeInHierarchy"] and level1["interactable"], f"level 1: {level1}", game)
        # A simulated network without an ad to give logs that as an error line, as real ones do.
        errors = [line for line in game.logs()
                  if line["level"] == "error" and "failed to load an ad" not in line["text"]]
        check(not errors, f"errors on the way: {errors}", game)
        check(game.close() == 0, "exit code", game)


if __name__ == "__main__":
    run_test(main)
