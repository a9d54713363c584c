"""backroad against what a careful tester throws at it: a second copy on the same data directory, a
content file with a number out of range, a typo or a directory in place of a file, and a headless run
with no end, which must keep to real time."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from automation_client import Game, check, run_test  # noqa: E402

BINARY = sys.argv[1]
SOURCE = os.environ.get("BACKROAD_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


def run(*args, env=None, timeout=60):
    return subprocess.run([BINARY, *args], capture_output=True, text=True, timeout=timeout, env=env)


def second_copy_is_refused(data):
    with Game(BINARY, data_dir=data) as first:
        first.hello()
        first.setpref("coins", int=4321)
        second = run("--headless", "--seconds", "1", "--data-dir", data)
        check(second.returncode == 1, f"second copy: exit code {second.returncode}")
        check("another copy of the game is using the data directory " + data in second.stderr, second.stderr)
        check(f"process {first.process.pid}" in second.stderr, "the holder is named: " + second.stderr)
        check(first.pref("coins")["value"] == 4321, "the first copy carries on")
        # A client of the automation protocol is answered before the second copy ends.
        auto = subprocess.run([BINARY, "--headless", "--automation", "--data-dir", data], input='{"cmd":"hello"}\n',
                              capture_output=True, text=True, timeout=60)
        check(auto.returncode == 1, f"second copy in automation: exit code {auto.returncode}")
        answers = [json.loads(line) for line in auto.stdout.splitlines() if line.strip()]
        check(answers and answers[0]["ok"] is False and
              "another copy of the game is using the data directory" in answers[0]["error"],
              "no answer before the end: " + repr(auto.stdout))
    # Once the first has gone, the directory is free again and its values are there.
    again = run("--headless", "--seconds", "0.1", "--data-dir", data)
    check(again.returncode == 0, "the lock ends with its process: " + again.stderr)


def a_lock_that_cannot_be_taken_keeps_the_save_read_only(data):
    with tempfile.TemporaryDirectory(prefix="backroad-lock-") as locked:
        with Game(BINARY, data_dir=locked) as game:
            game.hello()
            game.setpref("coins", int=700)
        os.remove(os.path.join(locked, "lock"))
        os.symlink(os.path.join(locked, "elsewhere"), os.path.join(locked, "lock"))
        copies = [Game(BINARY, data_dir=locked) for _ in range(2)]
        for n, game in enumerate(copies):
            game.hello()
            check(game.pref("coins")["value"] == 700, "the saved progress is shown")
            game.setpref("coins", int=800 + n)
        for game in copies:
            game.close()
            check("cannot lock the data directory " + locked in game.stderr(), "no clear line: " + game.stderr())
        check(not os.path.exists(os.path.join(locked, "elsewhere")), "the symbolic link was followed")
        with Game(BINARY, data_dir=locked) as game:
            game.hello()
            check(game.pref("coins")["value"] == 700, "a copy without the lock wrote the save")


def malformed_content_stops_with_a_message(data):
    cases = [
        ("levels.json", lambda t: re.sub(r'"playableLevels": \d+', '"playableLevels": 1e400', t),
         "levels.json: line 3, column 21: expected a number within the range of a double, found 1e400"),
        ("vehicles.json", lambda t: t.replace('"price": 2000', '"price": 2000, "prise": 1'),
         'vehicles.json: /vehicles/1/prise: unknown field; did you mean "price"?'),
        ("vehicles.json", lambda t: t.replace('"price": 2000', '"price": 2000, "price": 1'),
         'vehicles.json: /vehicles/1: expected each key once, found "price" twice'),
        ("links.json", None, "links.json: cannot be read (it is a directory)"),
        ("daily_rewards.json", lambda t: t.replace('"rewards"', '"reward"'),
         'daily_rewards.json: /: expected a member "rewards"'),
        ("race_levels.json", lambda t: t.replace('"road": "circuit"', '"road": "circiut"', 1),
         'race_levels.json: race level 1: no road "circiut" in world "racetrack"'),
    ]
    for name, edit, message in cases:
        with tempfile.TemporaryDirectory(prefix="backroad-content-") as content:
            shutil.copytree(os.path.join(SOURCE, "content"), content, dirs_exist_ok=True)
            target = os.path.join(content, name)
            if edit is None:
                os.remove(target)
                os.mkdir(target)
            else:
                with open(target) as f:
                    text = f.read()
                edited = edit(text)
                check(edited != text, f"{name}: the fixture did not apply")
                with open(target, "w") as f:
                    f.write(edited)
            env = dict(os.environ, BACKROAD_CONTENT_DIR=content)
            result = run("--headless", "--seconds", "0.1", "--data-dir", data, env=env)
            check(result.returncode == 1, f"{name}: exit code {result.returncode} (134 is an abort)\n{result.stderr}")
            check(message in result.stderr, f"{name}: expected {message!r} in\n{result.stderr}")


def endless_headless_keeps_to_real_time(data):
    proc = subprocess.Popen([BINARY, "--headless", "--data-dir", data], stderr=subprocess.PIPE, text=True)
    time.sleep(2.0)
    proc.send_signal(2)
    _, err = proc.communicate(timeout=30)
    check("runs at real time" in err, "no note on how it runs: " + err)
    line = [l for l in err.splitlines() if "headless: stopped after" in l]
    check(line, "no stop line: " + err)
    frames = int(line[0].split("after ")[1].split()[0])
    # 60 frames a second for about two seconds; unpaced it would be hundreds of thousands.
    check(frames < 60 * 10, f"{frames} frames in two seconds is not real time")


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        second_copy_is_refused(data)
        a_lock_that_cannot_be_taken_keeps_the_save_read_only(data)
        malformed_content_stops_with_a_message(data)
        endless_headless_keeps_to_real_time(data)


if __name__ == "__main__":
    run_test(main)
