#!/usr/bin/env python3
"""Whole-process times of the picture sweeps and of the P sweep tool on one
thread (--jobs 1) and on every processor this process may use (the default
--jobs), run alternately; prints the medians, the speedups (the median of
the pairwise ratios one / all) and whether both wrote the same bytes.

    compare_jobs.py BUILD_DIR [ROUNDS] [PSWEEP_ROUNDS]

The work:
  gif-2000     obravik --plot -2:3:2000 --gif F          (2000 frames of 640x350)
  gif-300-x2   obravik --plot -2:3:300 --gif F --scale 4:3x2   (1280x960)
  png-300      obravik --plot -2:3:300 --png F           (300 numbered PNGs)
  psweep       obravik-psweep --ulps 16 --exponent-step 32 --subnormals 500
               --random 5000 --texts 1000   (about 9000 values; its report
               compared without the time line)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
psweep_rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
obravik = os.path.join(build, "obravik")
psweep = os.path.join(build, "obravik-psweep")
work = tempfile.mkdtemp(prefix="obravik-jobs-")
processors = len(os.sched_getaffinity(0))


def run(cmd, cwd):
    """Wall time of one run in seconds, in cwd; its standard output to cwd/out.txt."""
    with open(os.path.join(cwd, "out.txt"), "wb") as out:
        start = time.perf_counter()
        status = subprocess.call(cmd, cwd=cwd, stdout=out, stderr=subprocess.DEVNULL)
        took = time.perf_counter() - start
    if status != 0:
        raise RuntimeError("%s ended with %d" % (" ".join(cmd), status))
    return took


def written(cwd):
    """What a run left: every file's bytes, the report without its times."""
    files = {}
    for name in sorted(os.listdir(cwd)):
        with open(os.path.join(cwd, name), "rb") as f:
            data = f.read()
        if name == "out.txt":
            data = b"".join(l for l in data.splitlines(True) if not l.startswith(b"time: "))
        files[name] = data
    return files


work_items = {
    "gif-2000": ([obravik, "--plot", "-2:3:2000", "--gif", "a.gif"], rounds),
    "gif-300-x2": ([obravik, "--plot", "-2:3:300", "--gif", "a.gif", "--scale", "4:3x2"], rounds),
    "png-300": ([obravik, "--plot", "-2:3:300", "--png", "p.png"], rounds),
    "psweep": ([psweep, "--ulps", "16", "--exponent-step", "32", "--subnormals", "500", "--random", "5000",
                "--texts", "1000"], psweep_rounds),
}
print("obravik %s, %d processors free to the runs, rounds %d (psweep %d)"
      % (obravik, processors, rounds, psweep_rounds))
try:
    for name, (cmd, n) in work_items.items():
        one_dir, all_dir = os.path.join(work, name + "-1"), os.path.join(work, name + "-all")
        os.makedirs(one_dir)
        os.makedirs(all_dir)
        one, every = [], []
        for _ in range(n):
            one.append(run(cmd + ["--jobs", "1"], one_dir))
            every.append(run(cmd, all_dir))
        one_files, all_files = written(one_dir), written(all_dir)
        same = one_files == all_files and any(one_files.values())
        ratios = [a / b for a, b in zip(one, every)]
        print("%-11s --jobs 1 median %7.3f s (min %.3f), all median %7.3f s (min %.3f), "
              "speedup median of pairwise ratios %.2f, same output: %s"
              % (name, statistics.median(one), min(one), statistics.median(every), min(every),
                 statistics.median(ratios), "yes" if same else "NO"))
finally:
    shutil.rmtree(work, True)
