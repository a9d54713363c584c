"""Plays main-mode levels to their end by hand, as a person would (hand_pilot.Pilot: the keyboard, or the
on-screen controls), from the level panel through the call, the walk, GET IN and the drive, and prints
per level how it ended, the clock left, the coins paid and whether Next opens the next level. Not part
of the test suite (it simulates minutes of driving):

    python3 tests/e2e/mission_by_hand.py build/debug/src/app/backroad [--mode keys|touch|both] [--jobs N] [LEVEL ...]

Each level and mode runs in a game of its own; --jobs plays that many at once (lines still come in order).
"""

import argparse
import json
import os
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

from automation_client import AutomationError, Game
from hand_pilot import Pilot


MISSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "missions.json")


def level_of(objective):
    """The main-mode level (from 1) whose objective the panel shows, or None."""
    with open(MISSIONS, encoding="utf-8") as f:
        levels = json.load(f)["levels"]
    return next((i + 1 for i, l in enumerate(levels) if l["objective"] == objective), None)


def play(binary, level, mode):
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="backroad-hand-") as data:
        with Game(binary, data_dir=data, extra_args=("--scene", "LevelSelection"), timeout=600, close_ads=True) as game:
            game.setpref("Level", int=level)  # this level is the newest open one
            game.setpref("coins", int=0)
            pilot = Pilot(game, mode)
            out = {"level": level, "mode": mode}
            try:
                pilot.open_level(level)
                out.update(pilot.play_level())
            except AutomationError as e:
                out["error"] = str(e).splitlines()[0]
            out["coins"] = game.pref("coins")["value"]
            out["Level"] = game.pref("Level")["value"]
            if out.get("end") == "complete":
                try:
                    game.wait_for(name="LevelComplete", active=True, timeout=5)
                    pilot.press(path="HUD/LevelComplete/Box/NextBtn")
                    game.wait_for(name="phoneCallPanel", active=True, timeout=20)
                    out["next"] = level_of(game.find(name="Mode2AllLevelsObjective")["text"])
                except AutomationError as e:
                    out["next"] = "error: " + str(e).splitlines()[0]
            out["real s"] = round(time.monotonic() - started, 1)
            return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("levels", nargs="*", type=int)
    parser.add_argument("--mode", default="both", choices=("keys", "touch", "both"))
    parser.add_argument("--jobs", type=int, default=1)
    args = parser.parse_intermixed_args()
    modes = ("keys", "touch") if args.mode == "both" else (args.mode,)
    runs = [(level, mode) for level in args.levels or range(1, 11) for mode in modes]
    with ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for out in pool.map(lambda run: play(args.binary, *run), runs):
            print(json.dumps(out), flush=True)


if __name__ == "__main__":
    main()
