"""Writes what a stretch of play sounds like to a WAV file, for a person to hear, and prints its figures
(peak, DC, clicks a second, integrated loudness). The scene is played headless through the automation
protocol and the mix captured as the sound device would play it.

    python3 tests/e2e/listen.py BINARY SCENE SECONDS OUT.wav

SCENE: race, desert, snow (a race of that mode, the player's car driven by the racing kit's AI), or
drive-WORLD (free drive in a world of content/worlds with the throttle held, e.g. drive-desert)."""

import json
import shutil
import sys
import tempfile

from automation_client import AutomationError, Game

RACE_MODES = {"race": 5, "desert": 6, "snow": 7}
RACE_PANELS = {"race": "LevelSelectionRacing/LevelsPanelRaceing", "desert": "LevelSelectionDesert/LevelsPanelDesert",
               "snow": "LevelSelectionSnow/LevelsPanelSnow"}


def start(game, scene):
    """Brings the game to the moment the capture starts."""
    if scene in RACE_MODES:
        # The racing kit's AI drives the player's car; the race starts from its level button.
        game.setpref("RaceAutopilot", int=1)
        game.step(2)
        game.click(f"playMode{RACE_MODES[scene]}")
        game.click(path=f"LevelSelection/{RACE_PANELS[scene]}/1")
        game.wait_scene("Racing", timeout=20)
        game.step(2)
    else:
        game.step(2)
        game.wait(1.0)


def hold_throttle(game, scene, seconds):
    """Free drive: throttle for most of the stretch, then a roll without it."""
    if scene in RACE_MODES:
        game.wait(seconds)
        return
    on = min(seconds, max(1.0, seconds * 0.6))
    game.call("key", name="W", down=True)
    game.wait(on)
    game.call("key", name="W", down=False)
    if seconds > on:
        game.wait(seconds - on)


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    binary, scene, out = argv[1], argv[2], argv[4]
    try:
        seconds = float(argv[3])
    except ValueError:
        seconds = -1.0
    if not 0.5 <= seconds <= 600.0:
        print(f"listen: SECONDS must be a number from 0.5 to 600, got {argv[3]!r}", file=sys.stderr)
        return 2
    if scene in RACE_MODES:
        args = ["--scene", "LevelSelection"]
    elif scene.startswith("drive-") and len(scene) > 6:
        args = ["--world", scene[6:]]
    else:
        print(f"listen: unknown scene {scene!r} (race, desert, snow or drive-WORLD)", file=sys.stderr)
        return 2
    try:
        return capture(binary, scene, seconds, out, args)
    except (AutomationError, OSError) as e:
        print(f"listen: {e}", file=sys.stderr)
        return 1


def capture(binary, scene, seconds, out, args):
    with tempfile.TemporaryDirectory(prefix="backroad-listen-") as data, Game(
        binary, data_dir=data, extra_args=args, timeout=600.0
    ) as game:
        start(game, scene)
        game.call("listen", start=True)
        left = seconds
        while left > 0:  # the protocol takes at most so many frames per command
            part = min(left, 30.0)
            hold_throttle(game, scene, part)
            left -= part
        # The game writes under its data directory only; the file is then moved where it was asked for.
        answer = game.call("listen", save="capture.wav")
        shutil.move(answer.pop("path"), out)
        del answer["ok"]
        print(json.dumps(answer))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
