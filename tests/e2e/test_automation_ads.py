"""A rewarded video as a player meets it, driven through the automation protocol: the main menu's free-coins
video opens the ad overlay, counts down, is closed with its button and pays 100 coins once."""

import sys
import tempfile

from automation_client import Game, check, run_test

BINARY = sys.argv[1]


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data, Game(BINARY, data_dir=data) as game:
        game.wait_scene("MainMenu", timeout=11)
        coins = game.pref("coins")["value"] or 0
        check(not game.find(name="AdOverlay")["found"], "an ad on screen before any was asked for", game)

        game.click("watchVideo")
        game.wait(1.0)
        overlay = game.find(name="AdOverlay")
        check(overlay["found"] and overlay["activeInHierarchy"], f"no ad overlay after watchVideo: {overlay}", game)
        check(game.find(name="AdCountdown")["text"].startswith("Reward in"), "no countdown on the video", game)
        check(not game.find(name="closeAd")["activeInHierarchy"], "close offered before the countdown", game)
        # The video pays as it opens.
        check(game.pref("coins")["value"] == coins + 100, "the free coins were not paid", game)

        game.wait(5.0)
        check(game.find(name="closeAd")["activeInHierarchy"], "no close button after the countdown", game)
        game.click("closeAd")
        game.step(2)
        check(not game.find(name="AdOverlay")["found"], "the overlay stayed after closeAd", game)
        check(game.pref("coins")["value"] == coins + 100, "the reward was paid again", game)
        check("Admob_rAd_Closed_H_Ecpm" in game.events(), "no close event", game)


if __name__ == "__main__":
    run_test(main)
