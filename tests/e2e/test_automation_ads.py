"""A rewarded video as a player meets it, driven through the automation protocol: the main menu's free-coins
video opens the ad overlay, counts down, is closed with its button and pays 100 coins once."""

import json
import os
import shutil
import sys
import tempfile

from automation_client import Game, check, run_test

BINARY = sys.argv[1]


def sure_content(folder):
    """A copy of the content whose simulated networks always fill and never fail a show."""
    source = os.environ.get("BACKROAD_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
    content = os.path.join(folder, "content")
    shutil.copytree(os.path.join(source, "content"), content)
    path = os.path.join(content, "ads.json")
    with open(path) as f:
        ads = json.load(f)
    rates = list(ads["simulated"]["formats"].values())
    rates += [v for v in ads["simulated"]["second"].values() if isinstance(v, dict)]
    for r in rates:
        r["fill"] = 1.0
        r["showFailure"] = 0.0
    with open(path, "w") as f:
        json.dump(ads, f)
    return content


def close_open_ad(game):
    # The app-open ad of a start may be on screen: close it once it lets the player.
    if game.find(name="AdOverlay")["found"]:
        game.wait(1.5)
        game.click("closeAd")
        game.step(2)


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        os.environ["BACKROAD_CONTENT_DIR"] = sure_content(data)
        with Game(BINARY, data_dir=os.path.join(data, "save")) as game:
            play(game)


def play(game):
    game.wait(2)
    if game.find(name="ConsentForm")["activeInHierarchy"]:
        game.click("consentAccept")
    game.wait_scene("MainMenu", timeout=11, close_ads=True)
    close_open_ad(game)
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
