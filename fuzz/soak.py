"""Soak: the game (an AddressSanitizer build) driven through the automation protocol by random player
input across every scene, with invariants checked after every command:

- coins and gems are never negative;
- the active scene is one of the build list;
- every command gets exactly one JSON answer with "ok";
- no answer takes longer than --max-answer seconds;
- no sanitizer report, and each session ends with exit status 0.

It prints what it did, and stops at the first broken invariant with the seed that replays the same
commands (the game's own timing, such as simulated ad latencies on worker threads, may still differ).

    python3 fuzz/soak.py --binary build/asan/src/app/backroad --minutes 2 [--seed N]
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from automation_client import AutomationError, Game  # noqa: E402

KEYS = ["Escape", "Space", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "W", "A", "S", "D", "Return"]
AXES = ["Horizontal", "Vertical", "Mouse X", "Mouse Y"]
PHASES = ["Began", "Moved", "Stationary", "Ended", "Canceled"]
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer")


class Broken(Exception):
    """An invariant that did not hold."""


def scene_names(binary):
    """The build list, from the message a scene name that is not in it gets."""
    result = subprocess.run([binary, "--headless", "--scene", "NoSuchScene", "--data-dir", tempfile.gettempdir()],
                            capture_output=True, text=True, timeout=120)
    marker = "(the scenes are "
    text = result.stderr
    at = text.find(marker)
    if at < 0:
        raise SystemExit("soak: cannot learn the scene names:\n" + text)
    return text[at + len(marker):text.index(")", at)].split(", ")


class Soak:
    def __init__(self, binary, seed, max_answer, data_dir):
        self.binary = binary
        self.rng = random.Random(seed)
        self.max_answer = max_answer
        self.data_dir = data_dir
        self.scenes = scene_names(binary)
        self.counts = {}
        self.commands = 0
        self.checks = 0
        self.sessions = 0
        self.visited = set()
        self.slowest = (0.0, None)
        self.slow = 0  # answers slower than a quarter of a second
        self.game = None
        self.buttons = []
        self.paths = []

    # One command, timed, with the pairing of command and answer checked by the client.
    def ask(self, command, counted=True, limit=None):
        start = time.monotonic()
        try:
            answer = self.game.send(command)
        except AutomationError as e:
            raise Broken(f"no answer to {json.dumps(command)}: {e}")
        took = time.monotonic() - start
        if command["cmd"] != "hello":
            if took > self.slowest[0]:
                self.slowest = (took, command)
            if took > 0.25:
                self.slow += 1
        limit = self.max_answer if limit is None else limit
        if took > limit:
            raise Broken(f"answer took {took:.2f} s (limit {limit} s): {json.dumps(command)}")
        if counted:
            self.commands += 1
            self.counts[command["cmd"]] = self.counts.get(command["cmd"], 0) + 1
        else:
            self.checks += 1
        return answer

    def check_invariants(self, after):
        scene = self.ask({"cmd": "scene"}, counted=False)
        if not scene["ok"] or scene.get("name") not in self.scenes or not 0 <= scene.get("index", -1) < len(self.scenes):
            raise Broken(f"after {json.dumps(after)}: scene {scene}")
        self.visited.add(scene["name"])
        for key in ("coins", "gems"):
            pref = self.ask({"cmd": "pref", "key": key}, counted=False)
            value = pref.get("value")
            if pref.get("exists") and (not isinstance(value, int) or value < 0):
                raise Broken(f"after {json.dumps(after)}: {key} is {value}")

    def refresh_targets(self):
        tree = self.ask({"cmd": "tree"})
        self.paths = [o["path"] for o in tree.get("objects", []) if o.get("activeInHierarchy")]
        self.buttons = []
        for path in self.rng.sample(self.paths, min(len(self.paths), 12)):
            found = self.ask({"cmd": "find", "path": path})
            if "Button" in found.get("components", []) or "Slider" in found.get("components", []):
                self.buttons.append((path, "Slider" in found["components"]))

    def random_command(self):
        r = self.rng.random()
        if r < 0.35 and self.buttons:
            path, slider = self.rng.choice(self.buttons)
            if slider:
                return {"cmd": "slide", "path": path, "value": self.rng.uniform(-1, 2)}
            return {"cmd": "click", "path": path}
        if r < 0.40 and self.paths:
            return {"cmd": "click", "path": self.rng.choice(self.paths)}
        if r < 0.62:
            # Short steps: a long one under AddressSanitizer on a busy machine nears the one-second limit.
            return {"cmd": "step", "frames": self.rng.randint(1, 6)}
        if r < 0.72:
            return {"cmd": "key", "name": self.rng.choice(KEYS), "down": self.rng.random() < 0.6}
        if r < 0.82:
            touches = [{"x": self.rng.uniform(0, 1280), "y": self.rng.uniform(0, 720), "dx": self.rng.uniform(-40, 40),
                        "dy": self.rng.uniform(-40, 40), "phase": self.rng.choice(PHASES)}
                       for _ in range(self.rng.randint(0, 3))]
            return {"cmd": "touch", "touches": touches}
        if r < 0.88:
            return {"cmd": "mouse", "button": self.rng.randint(0, 2), "down": self.rng.random() < 0.5,
                    "x": self.rng.uniform(0, 1280), "y": self.rng.uniform(0, 720)}
        if r < 0.93:
            return {"cmd": "axis", "name": self.rng.choice(AXES), "value": self.rng.uniform(-1, 1)}
        if r < 0.97:
            return {"cmd": "events"}
        return {"cmd": "logs"}

    def session(self, deadline):
        scene = self.rng.choice(self.scenes)
        self.sessions += 1
        self.game = Game(self.binary, data_dir=self.data_dir, extra_args=["--scene", scene], timeout=self.max_answer + 30)
        try:
            # The first answer waits for the game to start (content, scene, ads); that is not a slow answer.
            self.ask({"cmd": "hello"}, limit=60.0)
            if self.rng.random() < 0.5:
                # A rich player reaches the shops' paths too.
                self.ask({"cmd": "setpref", "key": "coins", "int": self.rng.randint(0, 200000)})
                self.ask({"cmd": "setpref", "key": "gems", "int": self.rng.randint(0, 500)})
            self.refresh_targets()
            length = self.rng.randint(150, 500)
            quit_by_player = False
            for i in range(length):
                if time.monotonic() > deadline:
                    break
                command = self.random_command()
                if self.ask(command).get("quit"):
                    quit_by_player = True  # the player found the exit; the next session starts afresh
                    break
                self.check_invariants(command)
                # A click may have opened a panel or another scene: look again now and then.
                if i % 30 == 29 or (command["cmd"] == "click" and self.rng.random() < 0.2):
                    self.refresh_targets()
            if not quit_by_player:
                self.ask({"cmd": "quit"}, counted=False)
            code = self.game.close(timeout=60)
        except Broken:
            self.game.close(timeout=5)
            raise
        log = self.game.stderr()
        for mark in SANITIZER_MARKS:
            if mark in log:
                at = log.index(mark)
                raise Broken(f"sanitizer report in session {self.sessions} (from {scene}):\n" + log[max(0, at - 2000):at + 6000])
        if code != 0:
            raise Broken(f"session {self.sessions} (from {scene}) ended with exit status {code}:\n" + log[-4000:])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--minutes", type=float, default=2.0)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--max-answer", type=float, default=1.0, help="slowest answer allowed, in seconds")
    args = parser.parse_args()
    os.environ.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
    os.environ.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    print(f"soak: seed {seed}, {args.minutes:g} minutes, {args.binary}", flush=True)
    started = time.monotonic()
    deadline = started + args.minutes * 60
    with tempfile.TemporaryDirectory(prefix="backroad-soak-") as data:
        # Links the player opens go to a stand-in opener, not to this machine's browser.
        opener = os.path.join(data, "bin")
        os.mkdir(opener)
        with open(os.path.join(opener, "xdg-open"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(opener, "xdg-open"), 0o755)
        os.environ["PATH"] = opener + os.pathsep + os.environ.get("PATH", "")
        soak = Soak(args.binary, seed, args.max_answer, os.path.join(data, "save"))
        try:
            while time.monotonic() < deadline:
                soak.session(deadline)
        except Broken as e:
            print(f"soak: BROKEN after {soak.commands} commands in {soak.sessions} sessions: {e}", flush=True)
            print(f"soak: replay with ./tool soak {args.minutes:g} {seed}", flush=True)
            return 1
    minutes = (time.monotonic() - started) / 60
    counts = ", ".join(f"{k} {v}" for k, v in sorted(soak.counts.items()))
    print(f"soak: ok: {soak.sessions} sessions, {soak.commands} commands ({soak.commands / minutes:.0f} a minute) "
          f"and {soak.checks} invariant checks in {minutes:.1f} min", flush=True)
    print(f"soak: commands: {counts}", flush=True)
    print(f"soak: scenes visited: {', '.join(sorted(soak.visited))} (of {', '.join(soak.scenes)})", flush=True)
    print(f"soak: slowest answer {soak.slowest[0]:.3f} s: {json.dumps(soak.slowest[1])}; "
          f"{soak.slow} answers slower than 0.25 s", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
