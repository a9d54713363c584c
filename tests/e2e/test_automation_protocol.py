"""backroad --headless --automation: the protocol against the real game from its splash scene: answers,
bad input, time, preferences that reach the game and the save, the platform switch, and clean ends."""

import json
import subprocess
import sys
import tempfile

from automation_client import Game, check, run_test

BINARY = sys.argv[1]


def expect_error(game, line, part):
    answer = game.send_line(line)
    check(answer["ok"] is False, f"{line!r} was accepted: {answer}", game)
    check(part in answer.get("error", ""), f"{line!r}: error {answer.get('error')!r} lacks {part!r}", game)


def splash_and_bad_input(data):
    with Game(BINARY, data_dir=data) as game:
        hello = game.hello()
        check(hello["protocol"] == 1 and hello["version"], f"hello: {hello}", game)
        check(game.scene() == {"ok": True, "index": 0, "name": "Splash"}, "not on the splash", game)

        # Bad lines of every kind are answered one by one, and the game goes on as before.
        for line, part in [
            ("garbage", "malformed JSON"),
            ("", "empty line"),
            ('["step"]', "must be a JSON object"),
            ('{"cmd":"fly"}', 'unknown command "fly"'),
            ('{"cmd":"step","frames":-1}', '"frames" must be from 0'),
            ('{"cmd":"step","frames":"10"}', '"frames" must be a whole number'),
            ('{"cmd":"step","frames":99999999}', "at most 216000 frames per command"),
            ('{"cmd":"wait","seconds":1e999}', "number overflow"),
            ('{"cmd":"setpref","key":"coins","int":1.5}', '"int" must be a whole number'),
            ('{"cmd":"click","name":"PlayBtn"}', 'no object "PlayBtn"'),
        ]:
            expect_error(game, line, part)
        check(game.step(0)["frame"] == 0, "bad input moved the game", game)

        # The splash holds for 10 s of game time, then the main menu loads.
        at = game.wait(9.9)
        check(at["scene"] == "Splash" and at["frame"] == 594, f"after 9.9 s: {at}", game)
        at = game.wait(0.2)
        check(at["scene"] == "MainMenu" and at["frame"] == 606, f"after 10.1 s: {at}", game)
        check(abs(at["time"] - 10.1) < 1e-6, f"time {at['time']}", game)
        check("MainMenu" in game.events(), "no MainMenu event", game)
        check(game.events() == [], "events are not only those since the previous call", game)
        texts = [line["text"] for line in game.logs()]
        check("scene loaded: Splash (0)" in texts, f"start-up lines missing from logs: {texts}", game)
        check("scene loaded: MainMenu (1)" in texts, f"logs: {texts}", game)

        menu = game.find(name="MainMenu")
        check(menu["found"] and menu["path"] == "MainMenu" and menu["activeInHierarchy"], f"{menu}", game)
        play = game.find(path="MainMenu/PlayBtn")
        check(play["found"] and "Button" in play["components"] and play["interactable"], f"{play}", game)
        check(game.find(name="NoSuchThing") == {"ok": True, "found": False}, "found a missing object", game)
        paths = [o["path"] for o in game.tree()]
        check("MainMenu/PlayBtn" in paths, "tree lacks the play button", game)
        # The exit panel is built inactive: the tree lists it, and a click on its button does nothing.
        exit_panel = next(o for o in game.tree() if o["path"] == "MainMenu/ExitDialogue")
        check(not exit_panel["activeSelf"], "the exit panel is open at start", game)
        expect_error(game, '{"cmd":"click","name":"Exit"}', "is inactive")
        check(game.call("timescale")["value"] == 1, "time scale", game)

        # A preference written by the driver reaches the game (the coin label reads it every frame and
        # counts up to it in 0.6 s).
        game.setpref("coins", int=1234)
        game.step(45)
        check(game.find(name="CashText")["text"] == "1234", f"coin label: {game.find(name='CashText')}", game)
        check(game.pref("coins") == {"ok": True, "exists": True, "type": "int", "value": 1234}, "pref", game)

        # End of input quits cleanly, with nothing more on stdout.
        code = game.close()
        check(code == 0, f"exit code {code} at end of input", game)
        check(game.rest_of_stdout() == b"", "output after the last answer", game)


def save_survives_and_quit(data):
    with Game(BINARY, data_dir=data) as game:
        check(game.pref("coins")["value"] == 1234, "the written preference did not survive the restart", game)
        game.setpref("automationNote", string="hello")
        check(game.quit() == {"ok": True}, "quit", game)
        check(game.close() == 0, "exit code after quit", game)
        check(game.rest_of_stdout() == b"", "answers after quit", game)
    with Game(BINARY, data_dir=data) as game:
        note = game.pref("automationNote")
        check(note["type"] == "string" and note["value"] == "hello", f"{note}", game)
        # The game's own exit button ends the session too, and the answer says so.
        game.wait(10.1)
        game.click("DialogueOpenExitDialogue")
        answer = game.click("Exit")
        check(answer.get("quit") is True, f"exit button: {answer}", game)
        check(game.close() == 0, "exit code after the exit button", game)


def platform_switch(data):
    # The back key reopens the exit panel on Android only.
    for platform, opens in [("android", True), ("desktop", False), (None, False)]:
        with Game(BINARY, data_dir=data, platform=platform) as game:
            game.wait(10.1)
            check(not game.find(name="ExitDialogue")["activeSelf"], "exit panel open", game)
            game.call("key", name="Escape", down=True)
            game.step(2)
            shown = game.find(name="ExitDialogue")["activeSelf"]
            check(shown == opens, f"platform {platform}: exit panel shown {shown}", game)
            game.call("key", name="Escape", down=False)


def bad_arguments():
    for args, message in [
        (["--platform", "ios"], "--platform expects android or desktop"),
        (["--seconds", "1"], "--seconds does not apply with --automation"),
    ]:
        run = subprocess.run(
            [BINARY, "--headless", "--automation", *args], capture_output=True, text=True, timeout=60, input=""
        )
        check(run.returncode == 2, f"{args}: exit code {run.returncode}")
        check(message in run.stderr, f"{args}: message missing in {run.stderr!r}")


def stdout_carries_only_answers(data):
    commands = ['{"cmd":"hello"}', '{"cmd":"wait","seconds":10.5}', '{"cmd":"click","name":"PlayBtn"}',
                '{"cmd":"wait","seconds":6}', '{"cmd":"scene"}']
    run = subprocess.run([BINARY, "--headless", "--automation", "--data-dir", data], capture_output=True,
                         text=True, timeout=120, input="\n".join(commands) + "\n")
    check(run.returncode == 0, f"exit code {run.returncode}: {run.stderr}")
    lines = run.stdout.splitlines()
    check(len(lines) == len(commands), f"{len(lines)} lines for {len(commands)} commands: {run.stdout!r}")
    answers = [json.loads(line) for line in lines]
    check(all(a["ok"] for a in answers), f"{answers}")
    check(answers[-1]["name"] == "PlayerSelection", f"{answers[-1]}")
    check("scene loaded: MainMenu (1)" in run.stderr, "log lines are not on stderr")


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        splash_and_bad_input(data)
        save_survives_and_quit(data)
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        platform_switch(data)
        stdout_carries_only_answers(data)
    bad_arguments()


if __name__ == "__main__":
    run_test(main)
