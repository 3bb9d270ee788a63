#!/usr/bin/env python3
"""What a student writes instead of OBRAVIK: the boundary |1 + z + P z^2| = 1
as the contour of a 600 x 600 grid, saved as a 640 x 350 PNG.

    matplotlib_contour.py P OUT.png
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

p = float(sys.argv[1]) if len(sys.argv) > 1 else 0.6
out = sys.argv[2] if len(sys.argv) > 2 else "contour.png"
x = np.linspace(-4.0, 1.0, 600)
y = np.linspace(-2.5, 2.5, 600)
re, im = np.meshgrid(x, y)
z = re + 1j * im
r = np.abs(1 + z + p * z * z)
fig = plt.figure(figsize=(6.4, 3.5), dpi=100)
ax = fig.add_subplot(1, 1, 1)
ax.contour(re, im, r, levels=[1.0], colors="k")
ax.axhline(0, color="grey", linewidth=0.5)
ax.axvline(0, color="grey", linewidth=0.5)
ax.set_title(f"|1 + z + P z^2| = 1, P = {p}")
fig.savefig(out, dpi=100)
