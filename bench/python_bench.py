#!/usr/bin/env python3
"""Benchmarks of the Python module (not timed tests): obravik.region(p) per
call, obravik.regions over 10^6 values of P, and against the grid-contour
approach a notebook user writes in NumPy (|R| on a 600x600 grid and one
contour of level 1 per P), the ratio in one run.

    PYTHONPATH=build/release/python taskset -c 2-14 /usr/bin/python3 bench/python_bench.py
"""

import argparse
import time
import timeit

import numpy as np

import obravik


def best_per_call(stmt, number, repeat=5):
    return min(timeit.repeat(stmt, number=number, repeat=repeat)) / number


def grid_contour(p, contour_generator, n=600):
    """The region of P as a student computes it: |R(z)| on a grid that holds
    it, the contour |R| = 1, its real intervals read off the axis row."""
    im = 2.5  # a fixed window, as the recipe has
    x = np.linspace(-8.5, 0.5, n)
    y = np.linspace(-im, im, n)
    zx, zy = np.meshgrid(x, y)
    z = zx + 1j * zy
    r = np.abs(1 + z + p * z * z)
    lines = contour_generator(x, y, r).lines(1.0)
    row = r[n // 2]
    inside = row <= 1
    edges = np.flatnonzero(np.diff(inside.astype(np.int8)))
    return lines, x[edges]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--count", type=int, default=1_000_000, help="values of P for regions (default 10^6)")
    ap.add_argument("--contours", type=int, default=20, help="values of P for the grid contour (default 20)")
    args = ap.parse_args()

    per_float = best_per_call(lambda: obravik.region(0.3), 20000)
    p80 = np.longdouble("0.3")
    per_long = best_per_call(lambda: obravik.region(p80), 20000)
    per_str = best_per_call(lambda: obravik.region("0.3"), 20000)
    r = obravik.region(0.6)
    per_read = best_per_call(lambda: (r.intervals, r.im_max, r.window), 20000)
    print("region(p): %.2f us a call (float P), %.2f us (numpy.longdouble), %.2f us (str); "
          "reading intervals, im_max and window %.2f us" % (per_float * 1e6, per_long * 1e6, per_str * 1e6,
                                                          per_read * 1e6))

    ps = np.linspace(-1.0, 2.0, args.count)
    t0 = time.perf_counter()
    d = obravik.regions(ps)
    t_float = time.perf_counter() - t0
    ps80 = d["p"]
    t0 = time.perf_counter()
    obravik.regions(ps80)
    t_long = time.perf_counter() - t0
    print("regions over %d values of P: %.3f s (float64, read as decimals), %.3f s (longdouble)"
          % (args.count, t_float, t_long))

    steps = best_per_call(lambda: obravik.steps(0.25, np.linspace(-1, -1000, 1000)), 5, repeat=3)
    print("steps for 1000 eigenvalues: %.2f ms" % (steps * 1e3))

    try:
        from contourpy import contour_generator as make
        generator = lambda x, y, z: make(x, y, z)
        how = "contourpy"
    except ImportError:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
        fig, ax = plt.subplots()

        class Lines:
            def __init__(self, cs):
                self.cs = cs

            def lines(self, level):
                return self.cs.allsegs[0]

        generator = lambda x, y, z: Lines(ax.contour(x, y, z, levels=[1.0]))
        how = "matplotlib"
    cps = np.linspace(0.05, 1.0, args.contours)
    t0 = time.perf_counter()
    for p in cps:
        grid_contour(float(p), generator)
    per_contour = (time.perf_counter() - t0) / len(cps)
    t0 = time.perf_counter()
    for p in cps:
        rr = obravik.region(float(p))
        rr.intervals
        obravik.outlines(float(p))
    per_exact = (time.perf_counter() - t0) / len(cps)
    print("grid contour (600x600 |R|, %s, one P): %.2f ms; region + intervals: %.2f us (%.0f times faster); "
          "region + intervals + outlines of 2048 points: %.2f ms (%.1f times faster)"
          % (how, per_contour * 1e3, per_float * 1e6, per_contour / per_float, per_exact * 1e3,
             per_contour / per_exact))


if __name__ == "__main__":
    main()
