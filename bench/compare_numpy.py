#!/usr/bin/env python3
"""Whole-process times of the batch tasks at scale against vectorised numpy,
run alternately (ours, numpy, ours, numpy, ...); prints the medians and the
medians of the pairwise ratios numpy / ours.

    compare_numpy.py BUILD_DIR [ROUNDS] [CPU]

The work, each written to a file as a user would redirect it:
  ranges-csv   obravik --ranges 0:1:100000 --csv   and  peer_np_ranges.py vec csv 0 1 100000
  ranges-json  obravik --ranges 0:1:100000 --json  and  peer_np_ranges.py vec json 0 1 100000
  steps        obravik --steps 0.6 --eigenvalues F and  peer_np_steps.py vec 0.6 F
with F 100,000 lines of "-uniform(0.01, 50) uniform(-20, 20)" with six decimals
(seed 23).  Each pair runs twice: free (obravik with its default --jobs, the
processors this process may use; numpy as it starts) and with both on one
processor (CPU, by default the last one this process may use; obravik
--jobs 1).  Needs Debian's python3-numpy (scripts/deps.sh --bench).
"""
import os
import random
import shutil
import statistics
import sys
import tempfile
import time

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
allowed = sorted(os.sched_getaffinity(0))
cpu = int(sys.argv[3]) if len(sys.argv) > 3 else allowed[-1]
here = os.path.dirname(os.path.abspath(__file__))
obravik = os.path.join(build, "obravik")
python = os.environ.get("OBRAVIK_PYTHON") or ("/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable)
work = tempfile.mkdtemp(prefix="obravik-numpy-")

eigenvalues = os.path.join(work, "eigenvalues.txt")
rng = random.Random(23)
with open(eigenvalues, "w") as f:
    for _ in range(100000):
        f.write("%.6f %.6f\n" % (-rng.uniform(0.01, 50), rng.uniform(-20, 20)))
out_path = os.path.join(work, "out")


def run(cmd):
    """Wall time of one run in seconds, its standard output to a file."""
    out = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    err = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(cmd[0], cmd, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, out, 1), (os.POSIX_SPAWN_DUP2, err, 2)])
        _, status = os.waitpid(pid, 0)
        took = time.perf_counter() - start
    finally:
        os.close(out)
        os.close(err)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("%s ended with %d" % (" ".join(cmd), os.waitstatus_to_exitcode(status)))
    return took


work_items = {
    "ranges-csv": (["--ranges", "0:1:100000", "--csv"],
                   [os.path.join(here, "peer_np_ranges.py"), "vec", "csv", "0", "1", "100000"]),
    "ranges-json": (["--ranges", "0:1:100000", "--json"],
                    [os.path.join(here, "peer_np_ranges.py"), "vec", "json", "0", "1", "100000"]),
    "steps": (["--steps", "0.6", "--eigenvalues", eigenvalues],
              [os.path.join(here, "peer_np_steps.py"), "vec", "0.6", eigenvalues]),
}
print("%d rounds, obravik %s, numpy from %s" % (rounds, obravik, python))
try:
    for where, cpus, jobs in (("free", allowed, []), ("on CPU %d" % cpu, [cpu], ["--jobs", "1"])):
        os.sched_setaffinity(0, cpus)  # the processes started from here inherit it
        for name, (ours, peer) in work_items.items():
            a_times, b_times = [], []
            for _ in range(rounds):
                a_times.append(run([obravik] + ours + jobs))
                b_times.append(run([python] + peer))
            ratios = [b / a for a, b in zip(a_times, b_times)]
            print("%-12s %-9s obravik median %7.3f s (min %.3f), numpy median %7.3f s (min %.3f), "
                  "numpy/obravik median of pairwise ratios %.2f"
                  % (name, where, statistics.median(a_times), min(a_times), statistics.median(b_times),
                     min(b_times), statistics.median(ratios)))
finally:
    os.sched_setaffinity(0, allowed)
    shutil.rmtree(work, True)
