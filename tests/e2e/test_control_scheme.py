"""The control scheme chosen in the settings panel survives a restart: the next run starts with it on
the mobile controller (the driving level shows that scheme's steering controls) and the main menu
shows its marker."""

import sys
import tempfile

from automation_client import Game, check, run_test

BINARY = sys.argv[1]


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        with Game(BINARY, data_dir=data, extra_args=["--scene", "MainMenu"]) as game:
            game.step(2)
            game.click("DialogueOpenSettingDialogue")
            game.click("setSteering")
            check(game.pref("control")["value"] == 3, "steering wheel stored under control", game)
            check(game.find(name="control31")["activeSelf"], "steering marker after the choice", game)
            game.quit()
            check(game.close() == 0, "exit code of the first run", game)

        # A new process drives with the stored scheme without passing through the menu.
        with Game(BINARY, data_dir=data, extra_args=["--scene", "Gameplay"]) as game:
            game.step(2)
            check(game.find(name="steeringWheel")["activeSelf"], "on-screen wheel after a restart", game)
            check(not game.find(name="leftButton")["activeSelf"], "steering buttons after a restart", game)
            check(game.close() == 0, "exit code of the second run", game)

        with Game(BINARY, data_dir=data, extra_args=["--scene", "MainMenu"]) as game:
            game.step(2)
            check(game.find(name="control31")["activeSelf"], "steering marker after a restart", game)
            check(not game.find(name="control30")["activeSelf"], "steering shown as not chosen", game)
            check(game.find(name="control10")["activeSelf"], "buttons shown as not chosen", game)
            check(not game.find(name="control11")["activeSelf"], "buttons shown as chosen", game)
            check(game.close() == 0, "exit code of the third run", game)


if __name__ == "__main__":
    run_test(main)
