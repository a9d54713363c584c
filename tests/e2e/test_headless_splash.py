"""backroad --headless: the splash scene moves to the main menu, the save directory is reused on the
next run, and bad arguments are refused with a message."""

import os
import subprocess
import sys
import tempfile

BINARY = sys.argv[1]


def run(*args, timeout=120):
    return subprocess.run([BINARY, *args], capture_output=True, text=True, timeout=timeout)


def check(condition, message, result=None):
    if not condition:
        if result is not None:
            sys.stderr.write(f"--- stdout\n{result.stdout}\n--- stderr\n{result.stderr}\n")
        sys.exit(f"FAIL: {message}")


def main():
    with tempfile.TemporaryDirectory(prefix="backroad-e2e-") as data:
        first = run("--headless", "--seconds", "11", "--data-dir", data)
        check(first.returncode == 0, f"exit code {first.returncode}", first)
        err = first.stderr
        splash = err.find("scene loaded: Splash (0)")
        menu = err.find("scene loaded: MainMenu (1)")
        check(splash >= 0, "no line for the splash scene", first)
        check(menu > splash, "the main menu did not follow the splash", first)
        check("headless: stopped after 660 frames" in err, "11 s at 60 fps is 660 frames", first)
        # A simulated ad network that has no ad to give logs that as an error line, as real ones do.
        errors = [l for l in err.splitlines() if l.startswith("[error]") and "failed to load an ad" not in l]
        check(not errors, "errors on a fresh data directory: " + "; ".join(errors), first)
        check(os.path.isfile(os.path.join(data, "prefs.db")), "no store file in the data directory", first)

        # Ten seconds are not enough: the splash stays.
        short = run("--headless", "--seconds", "9.9", "--data-dir", data)
        check(short.returncode == 0, "second run failed", short)
        check("scene loaded: MainMenu" not in short.stderr, "main menu before 10 s", short)
        errors = [l for l in short.stderr.splitlines() if l.startswith("[error]") and "failed to load an ad" not in l]
        check(not errors, "errors when reopening the store: " + "; ".join(errors), short)

        # No mode flag: headless for now, and it says so.
        default = run("--seconds", "1", "--data-dir", data)
        check(default.returncode == 0, "run without a mode flag failed", default)
        check("running headless" in default.stderr, "no note about the default front end", default)

    for args, message in [
        (["--fps", "0"], "--fps must be positive"),
        (["--fps", "abc"], "--fps expects a whole number"),
        (["--seconds", "-2"], "--seconds must lie between"),
        (["--bogus"], "unknown option '--bogus'"),
    ]:
        bad = run("--headless", *args)
        check(bad.returncode == 2, f"{args}: exit code {bad.returncode}", bad)
        check(message in bad.stderr, f"{args}: message missing", bad)
        check("usage: backroad" in bad.stderr, f"{args}: no usage", bad)

    usage = run("--help")
    check(usage.returncode == 0 and "--seconds S" in usage.stdout, "--help", usage)
    print("ok")


if __name__ == "__main__":
    main()
