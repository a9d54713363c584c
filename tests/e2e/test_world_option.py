"""backroad --world NAME: free drive in each shipped world, headless, without errors; --at starts at a
marker; an unknown world is refused with the list of worlds."""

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
        for world in ["countryside", "jungle", "racetrack", "desert", "snow"]:
            r = run("--headless", "--world", world, "--seconds", "2", "--data-dir", data)
            check(r.returncode == 0, f"{world}: exit code {r.returncode}", r)
            check("scene loaded: FreeDrive (6)" in r.stderr, f"{world}: free drive did not open", r)
            # The simulated ad networks log their own failures; the world's lines must be clean.
            errors = [l for l in r.stderr.splitlines() if "[error]" in l and ("world" in l or "free drive" in l)]
            check(not errors, f"{world}: errors {errors}", r)

        # --at starts at a marker; one the world lacks is named in an error and the spawn is used.
        at = run("--headless", "--world", "countryside", "--at", "main road bridge", "--seconds", "1",
                 "--data-dir", data)
        check(at.returncode == 0 and "has no marker" not in at.stderr, "--at a bridge", at)
        lost = run("--headless", "--world", "countryside", "--at", "nowhere", "--seconds", "1", "--data-dir", data)
        check(lost.returncode == 0 and 'has no marker "nowhere"' in lost.stderr, "--at a missing marker", lost)

        bad = run("--headless", "--world", "atlantis", "--seconds", "1", "--data-dir", data)
        check(bad.returncode == 2, f"unknown world: exit code {bad.returncode}", bad)
        check("no world named 'atlantis'" in bad.stderr and "countryside" in bad.stderr,
              "unknown world: message", bad)
    print("ok")


if __name__ == "__main__":
    main()
