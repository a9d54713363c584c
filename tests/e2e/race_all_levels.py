"""Races every race level of every mode to its end with the AI driving every vehicle (the player's too,
by the kit's "RaceAutopilot" key) and prints, per level, each racer's place and time and how often the
AI had to be put back on its road. Not part of the test suite (it simulates many minutes of racing):

    python3 tests/e2e/race_all_levels.py build/debug/src/app/backroad
"""

import json
import re
import sys
import tempfile

from automation_client import Game

BINARY = sys.argv[1]
MODES = [(5, "playMode5", "LevelSelection/LevelSelectionRacing/LevelsPanelRaceing"),
         (6, "playMode6", "LevelSelection/LevelSelectionDesert/LevelsPanelDesert"),
         (7, "playMode7", "LevelSelection/LevelSelectionSnow/LevelsPanelSnow"),
         (1, "playMode1", "LevelSelection/LevelSelections/LevelsPanel")]
FINISHED = re.compile(r"race: (.*) finished (\d+) in ([\d.]+) s")


def race(mode, button, panel, level):
    with tempfile.TemporaryDirectory(prefix="backroad-races-") as data, Game(
        BINARY, data_dir=data, extra_args=["--scene", "LevelSelection"], timeout=600, close_ads=True
    ) as game:
        game.setpref("RaceAutopilot", int=1)
        for key in ("LevelRacing", "LevelDesert", "LevelSnow", "Level"):
            game.setpref(key, int=6)
        game.step(2)
        game.click(button)
        game.click(path=f"{panel}/{level + 1}")
        # The jungle list is reached only through the race scene; main-mode buttons open the missions.
        if mode == 1:
            return None
        game.wait_scene("Racing", timeout=10)
        game.step(2)
        racers = len([o for o in game.tree() if re.fullmatch(r"Opponent\d+", o["path"])]) + 1
        results, waited = [], 0
        while len(results) < racers and waited < 400:
            game.wait(5)
            waited += 5
            for line in game.logs():
                m = FINISHED.search(line["text"])
                if m:
                    results.append((int(m.group(2)), m.group(1), float(m.group(3))))
        return racers, sorted(results), waited


def main():
    for mode, button, panel in MODES:
        if mode == 1:
            continue
        for level in range(6):
            outcome = race(mode, button, panel, level)
            racers, results, waited = outcome
            done = "all finished" if len(results) == racers else f"{len(results)}/{racers} finished in {waited} s"
            print(json.dumps({"mode": mode, "level": level + 1, "result": done,
                              "places": [f"{p} {n} {t:.1f}s" for p, n, t in results]}), flush=True)


if __name__ == "__main__":
    main()
