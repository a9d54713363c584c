#!/usr/bin/env python3
"""Runs the peer scenes on both sides, alternately, and prints each ratio (ours / peer) with its range.

usage: run.py BENCH_BINARY GODOT_BINARY [ROUNDS]
Our side is the Google Benchmark program (bench/peer/peer_bench.cpp), the peer's is bench/peer/godot
on its headless server with a fixed 60 fps, no idle sleep and its Bullet backend (project.godot).
"""
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# case, count, our benchmark, our counter, its scale to the peer's unit, the figure, the goal (ratio)
CASES = [
    ("nodes", 1000, "BM_peer_nodes/1000", "ns_per_node", 1e9, "ns per node", None),
    ("nodes", 10000, "BM_peer_nodes/10000", "ns_per_node", 1e9, "ns per node", None),
    ("nodes", 100000, "BM_peer_nodes/100000", "ns_per_node", 1e9, "ns per node", 0.05),
    ("boxes", 250, "BM_peer_boxes/250/iterations:3", "us_per_step", 1.0, "us per step", 0.6),
    ("boxes", 5000, "BM_peer_boxes/5000/iterations:3", "us_per_step", 1.0, "us per step", 0.6),
    ("raycast", 251, "BM_peer_raycast/251", "us_per_ray", 1.0, "us per ray", None),
    ("raycast", 2501, "BM_peer_raycast/2501", "us_per_ray", 1.0, "us per ray", None),
    ("raycast", 25001, "BM_peer_raycast/25001", "us_per_ray", 1.0, "us per ray", 1.0),
]


def ours(bench, name, counter, scale):
    out = subprocess.run([bench, "--benchmark_filter=^" + name.split("/iterations")[0] + "(/iterations:3)?$",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b["name"] == name]
    if not runs:
        sys.exit("run.py: benchmark %s did not run" % name)
    return runs[0][counter] * scale


# Our own goals, measured in the same rounds: benchmark, what it is, the goal in milliseconds.
OWN = [
    ("BM_scale_load_colliders/25000", "load a scene of 25,000 colliders", 50.0),
    ("BM_scale_unload_colliders/25000", "unload it", 30.0),
    ("BM_scale_race_frame", "race-sized frame (6 vehicles x 4 rays, 2,500 props, 200 crates)", 1.0),
]


def own(bench, name):
    out = subprocess.run([bench, "--benchmark_filter=^" + name + "$", "--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    run = [b for b in json.loads(out)["benchmarks"] if b["name"] == name][0]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * scale


def peer(godot, case, count):
    env = dict(os.environ, PEER_CASE=case, PEER_COUNT=str(count))
    proc = subprocess.run([godot, "--path", os.path.join(HERE, "godot"), "--fixed-fps", "60", "-s", "bench.gd"],
                          env=env, capture_output=True, text=True, timeout=1800)
    for line in proc.stdout.splitlines():
        parts = line.split()
        if len(parts) == 5 and parts[0] == "RESULT":
            return float(parts[4])
    sys.exit("run.py: the peer printed no result for %s %d:\n%s\n%s" % (case, count, proc.stdout, proc.stderr))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    bench, godot = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    results = {c: ([], []) for c in CASES}
    own_results = {}
    for r in range(rounds):
        for c in CASES:
            case, count, name, counter, scale = c[:5]
            # Alternate which side goes first, so that neither always runs on a warmer machine.
            if r % 2 == 0:
                a = ours(bench, name, counter, scale)
                b = peer(godot, case, count)
            else:
                b = peer(godot, case, count)
                a = ours(bench, name, counter, scale)
            results[c][0].append(a)
            results[c][1].append(b)
            print("round %d %-8s %6d  ours %10.3f  peer %10.3f  %s" % (r + 1, case, count, a, b, c[5]),
                  file=sys.stderr, flush=True)
        for name, _, _ in OWN:
            own_results.setdefault(name, []).append(own(bench, name))
            print("round %d %s %.3f ms" % (r + 1, name, own_results[name][-1]), file=sys.stderr, flush=True)
    print("| scene | count | figure | ours (median) | peer (median) | ratio ours/peer (range) | goal |")
    print("|---|---:|---|---:|---:|---|---|")
    for c in CASES:
        a, b = results[c]
        ratios = sorted(x / y for x, y in zip(a, b))
        med = lambda v: sorted(v)[len(v) // 2]
        goal = "<= %g" % c[6] if c[6] is not None else ""
        print("| %s | %d | %s | %.3f | %.3f | %.3f (%.3f-%.3f) | %s |" %
              (c[0], c[1], c[5], med(a), med(b), med(ratios), ratios[0], ratios[-1], goal))
    small, large = results[CASES[0]][0], results[CASES[2]][0]
    growth = sorted(x / y for x, y in zip(large, small))
    print()
    print("| our own figure | median (range) | goal |")
    print("|---|---|---|")
    print("| per-node cost at 100,000 / at 1,000 | %.2f (%.2f-%.2f) | <= 1.5 |" %
          (growth[len(growth) // 2], growth[0], growth[-1]))
    for name, what, goal in OWN:
        v = sorted(own_results[name])
        print("| %s, ms | %.3f (%.3f-%.3f) | <= %g |" % (what, v[len(v) // 2], v[0], v[-1], goal))


if __name__ == "__main__":
    main()
