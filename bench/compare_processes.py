#!/usr/bin/env python3
"""Whole-process times of `obravik --plot 0.6 --png`, of the least libpng
writer of the same picture and of the matplotlib script, run alternately;
prints the medians and the medians of the pairwise ratios.

    compare_processes.py BUILD_DIR [ROUNDS] [MATPLOTLIB_ROUNDS] [CPU]

The matplotlib pairs are run four times.  Each program writes a new file
in every run (as a first run does), or writes over its file of the run
before: on ext4 that adds the file system's work on the file replaced and
an early write of the new one (auto_da_alloc), 0.2 to 0.5 ms, to either
program.  And the processes are free to go to any processor, or all of them
run on one (CPU, by default the last one this process may use): free, each
short process tends to start on a processor that has been idle through the
script's half second and is still slow to wake, a cost of the machine that
falls almost wholly on the short process; on one processor both run on a
processor that is busy and awake.

BUILD_DIR holds obravik, bench/obravik-png-writer and bench/obravik_bench
(the screen file the writer reads is made with obravik_bench's fixture, see
process_bench.cpp; here it is taken from a run of the program instead).
"""
import atexit
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
mpl_rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 20
allowed = sorted(os.sched_getaffinity(0))
cpu = int(sys.argv[4]) if len(sys.argv) > 4 else allowed[-1]
here = os.path.dirname(os.path.abspath(__file__))
obravik = os.path.join(build, "obravik")
writer = os.path.join(build, "bench", "obravik-png-writer")
work = tempfile.mkdtemp(prefix="obravik-compare-")
atexit.register(shutil.rmtree, work, True)
out = os.path.join(work, "screen.png")
raw = os.path.join(work, "screen.raw")


def screen_raw():
    """The 640 x 350 palette indices of the result screen, from the program's own PNG."""
    import zlib

    subprocess.run([obravik, "--plot", "0.6", "--png", out], check=True)
    data = open(out, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    rows = zlib.decompress(idat)
    stride = 1 + 320
    pixels = bytearray()
    for y in range(350):
        row = rows[y * stride:(y + 1) * stride]
        assert row[0] == 0, "the program writes rows without a filter"
        for b in row[1:]:
            pixels += bytes((b >> 4, b & 15))
    open(raw, "wb").write(pixels)


devnull = os.open(os.devnull, os.O_WRONLY)


def run(cmd):
    """Wall time of one run in ms, started with posix_spawn as a shell would."""
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(cmd[0], cmd, os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    took = (time.perf_counter() - start) * 1e3
    if os.waitstatus_to_exitcode(status) != 0:
        raise subprocess.CalledProcessError(os.waitstatus_to_exitcode(status), cmd)
    return took


screen_raw()


class Outputs:
    """The file each run writes: the same one again ("replace"), or a new one
    each time ("new"; the one before is removed outside the timed run)."""

    def __init__(self, mode):
        self.mode, self.count, self.last = mode, 0, None

    def __call__(self, stem):
        if self.mode == "replace":
            return os.path.join(work, stem + ".png")
        if self.last:
            os.unlink(self.last)
        self.count += 1
        self.last = os.path.join(work, f"{stem}-{self.count}.png")
        return self.last


def plot_cmd(out):
    return [obravik, "--plot", "0.6", "--png", out]


name = Outputs("replace")
cmds = {
    "true": lambda: ["/bin/true"],
    "plot": lambda: plot_cmd(name("out")),
    "writer": lambda: [writer, raw, name("out")],
    "writer_fast": lambda: [writer, raw, name("out"), "fast"],
}
times = {k: [] for k in cmds}
for _ in range(rounds):
    for k, c in cmds.items():
        times[k].append(run(c()))
for k, v in times.items():
    print(f"{k:12s} median {statistics.median(v):7.3f} ms  (min {min(v):.3f})")
for w in ("writer", "writer_fast"):
    ratios = [a / b for a, b in zip(times["plot"], times[w])]
    print(f"plot/{w:11s} median of pairwise ratios {statistics.median(ratios):.3f}")

# Debian's python3-matplotlib lives with the system's Python.
python = os.environ.get("OBRAVIK_PYTHON") or ("/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable)
here_mpl = os.path.join(here, "matplotlib_contour.py")
try:
    for mode in ("new", "replace"):
        for where, cpus in (("free", allowed), (f"on CPU {cpu}", [cpu])):
            os.sched_setaffinity(0, cpus)  # the processes started from here inherit it
            plot_out, mpl_out = Outputs(mode), Outputs(mode)
            pairs = []
            for _ in range(mpl_rounds):
                a = run(plot_cmd(plot_out("out")))
                b = run([python, here_mpl, "0.6", mpl_out("contour")])
                pairs.append((a, b))
            print(f"{mode} file, {where}: plot median {statistics.median(a for a, _ in pairs):.3f} ms, "
                  f"matplotlib median {statistics.median(b for _, b in pairs):.1f} ms, "
                  f"matplotlib/plot median of pairwise ratios {statistics.median(b / a for a, b in pairs):.0f}")
    os.sched_setaffinity(0, allowed)
except (subprocess.CalledProcessError, OSError) as e:
    print(f"matplotlib script did not run ({e}); install python3-matplotlib")
