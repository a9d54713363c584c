"""A small client for backroad's automation protocol (docs/automation.md), standard library only.

    with Game(binary, data_dir=tmp) as game:
        game.wait(10.5)
        game.click("PlayBtn")
        assert game.scene()["name"] == "MainMenu"

Every command sends one JSON line and reads one JSON answer line. `send` returns the answer as it came;
the helpers raise AutomationError when the answer says "ok": false.
"""

import json
import os
import selectors
import subprocess
import sys
import tempfile


class AutomationError(RuntimeError):
    """An answer with "ok": false, or a game that stopped answering."""

    def __init__(self, message, answer=None):
        super().__init__(message)
        self.answer = answer


class Game:
    """The game under `binary --headless --automation`, with its log lines collected in a file."""

    def __init__(self, binary, data_dir=None, platform=None, fps=None, extra_args=(), timeout=120.0,
                 close_ads=False, window=None):
        """With `close_ads`, waits close every full-screen ad as soon as it lets the player, as a player who
        only wants to play would: the game stands still under an open ad. With `window` (width, height) the
        game shows its frames in a window of that size under Xvfb, and `screenshot` works."""
        self.close_ads = close_ads
        if window:
            width, height = window
            args = ["xvfb-run", "-a", "-s", f"-screen 0 {width}x{height}x24", binary, "--automation",
                    "--width", str(width), "--height", str(height)]
        else:
            args = [binary, "--headless", "--automation"]
        if data_dir is not None:
            args += ["--data-dir", str(data_dir)]
        if platform is not None:
            args += ["--platform", platform]
        if fps is not None:
            args += ["--fps", str(fps)]
        args += list(extra_args)
        self.timeout = timeout
        self._stderr = tempfile.TemporaryFile()
        self._buffer = b""
        self._leftover = b""
        self.process = subprocess.Popen(
            args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._stderr, bufsize=0
        )
        self._selector = selectors.DefaultSelector()
        self._selector.register(self.process.stdout, selectors.EVENT_READ)

    # Context manager: the game ends with the block, however it is left.
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def send_line(self, line):
        """Sends a raw line (no newline needed) and returns the parsed answer."""
        if isinstance(line, str):
            line = line.encode()
        try:
            self.process.stdin.write(line + b"\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            raise AutomationError("the game is no longer reading commands\n" + self.stderr())
        return self.read_answer()

    def send(self, command):
        """Sends one command (a dict) and returns the answer, whether it says ok or not."""
        return self.send_line(json.dumps(command))

    def read_answer(self):
        line = self._read_line()
        try:
            answer = json.loads(line)
        except ValueError:
            raise AutomationError(f"not a JSON answer: {line!r}")
        if not isinstance(answer, dict) or not isinstance(answer.get("ok"), bool):
            raise AutomationError(f"answer without ok: {line!r}")
        return answer

    def call(self, cmd, **fields):
        """Sends {"cmd": cmd, **fields}; returns the answer or raises AutomationError when not ok."""
        answer = self.send({"cmd": cmd, **fields})
        if not answer["ok"]:
            raise AutomationError(f"{cmd}: {answer.get('error')}", answer)
        return answer

    # Helpers, one per command.
    def hello(self):
        return self.call("hello")

    def step(self, frames=1):
        return self.call("step", frames=frames)

    def wait(self, seconds, close_ads=None):
        if not (self.close_ads if close_ads is None else close_ads):
            return self.call("wait", seconds=seconds)
        answer, left = None, seconds
        while left > 1e-9:
            answer = self.call("wait", seconds=min(left, 0.25))
            left -= 0.25
            self.close_open_ad()
        return answer if answer is not None else self.call("wait", seconds=0)

    def wait_for(self, name=None, path=None, timeout=10.0, close_ads=None, **condition):
        if not (self.close_ads if close_ads is None else close_ads):
            return self.call("wait_for", timeout=timeout, **_target(name, path), **condition)
        left = timeout
        while True:
            answer = self.send({"cmd": "wait_for", "timeout": min(left, 0.5), **_target(name, path), **condition})
            left -= 0.5
            if answer["ok"] or left <= 1e-9:
                if not answer["ok"]:
                    raise AutomationError(f"wait_for: {answer.get('error')}", answer)
                return answer
            self.close_open_ad()

    def close_open_ad(self):
        """Closes the full-screen ad on screen if its close button shows; returns whether it did."""
        if not self.find(name="AdOverlay").get("activeInHierarchy"):
            return False
        if not self.find(path="AdOverlay/closeAd").get("activeInHierarchy"):
            return False
        self.click(path="AdOverlay/closeAd")
        return True

    def scene(self):
        return self.call("scene")

    def wait_scene(self, name, timeout=30.0, slice_seconds=0.25, close_ads=None):
        """Runs the game in short slices until `name` is the active scene; raises after `timeout` s."""
        waited = 0.0
        while self.scene()["name"] != name:
            if waited >= timeout:
                raise AutomationError(f"scene {name!r} not reached within {timeout} s (at {self.scene()['name']!r})")
            self.wait(slice_seconds, close_ads=close_ads)
            waited += slice_seconds
        # One frame more, so that the objects of a scene that loaded at the end of the last one have started.
        self.step(1)
        return self.scene()

    def screenshot(self, file="screenshot.png"):
        """Writes the frame drawn last as a PNG under the data directory; the answer has its "path"."""
        return self.call("screenshot", file=file)

    def find(self, name=None, path=None):
        return self.call("find", **_target(name, path))

    def click(self, name=None, path=None):
        return self.call("click", **_target(name, path))

    def tree(self):
        return self.call("tree")["objects"]

    def pref(self, key):
        return self.call("pref", key=key)

    def setpref(self, key, **typed_value):
        return self.call("setpref", key=key, **typed_value)

    def events(self):
        return self.call("events")["events"]

    def logs(self):
        return self.call("logs")["lines"]

    def quit(self):
        return self.call("quit")

    def close(self, timeout=30.0):
        """Ends input (the game quits at end of input) and returns the exit code."""
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
            except BrokenPipeError:
                pass
            try:
                self.process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if not self.process.stdout.closed:
            self._leftover = self._buffer + self.process.stdout.read()
            self._buffer = b""
            self._selector.close()
            self.process.stdout.close()
        return self.process.returncode

    def rest_of_stdout(self):
        """Everything the game wrote to stdout after the last answer read (valid after close)."""
        return self._leftover

    def stderr(self):
        """The game's log so far."""
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def _read_line(self):
        while b"\n" not in self._buffer:
            if not self._selector.select(self.timeout):
                raise AutomationError(f"no answer within {self.timeout} s\n" + self.stderr())
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                code = self.process.wait()
                raise AutomationError(f"the game exited with {code} without answering\n" + self.stderr())
            self._buffer += chunk
        line, _, self._buffer = self._buffer.partition(b"\n")
        return line.decode()


def check(condition, message, game=None):
    """Ends the test with `message` when `condition` fails, showing the game's log when there is one."""
    if not condition:
        if game is not None:
            sys.stderr.write("--- game log\n" + game.stderr())
        sys.exit(f"FAIL: {message}")


def run_test(main):
    """Runs an end-to-end test's main(): "ok" when it returns, a FAIL line when the game said no."""
    try:
        main()
    except AutomationError as e:
        sys.exit(f"FAIL: {e}")
    print("ok")


def _target(name, path):
    if (name is None) == (path is None):
        raise ValueError("give name or path")
    return {"name": name} if name is not None else {"path": path}
