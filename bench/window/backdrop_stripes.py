"""How even the menu's backdrop checker is in window screenshots.

The checker's local contrast (the difference of neighbouring pixels) per
column and per row of the picture's top band (three text rows: backdrop
only); the strongest of its waves 12 pixels long or longer (what shows as
bands at a normal distance, where the checker itself and its finer blends
merge), in percent of its mean: 0 for a perfectly even pattern, more for
visible stripes.

    python3 backdrop_stripes.py menu-1280x900.png ...
"""
import cmath
import statistics
import subprocess
import sys


def variation(signal, shortest=12):
    n = len(signal)
    mean = statistics.mean(signal)
    if not mean:
        return 0
    strongest = 0
    for k in range(1, n // shortest + 1):  # waves of n/k pixels
        a = sum(v * cmath.exp(-2j * cmath.pi * k * i / n) for i, v in enumerate(signal))
        strongest = max(strongest, 2 * abs(a) / n)
    return 100 * strongest / mean


for name in sys.argv[1:]:
    w, h = map(int, subprocess.check_output(['identify', '-format', '%w %h', name]).split())
    px = subprocess.check_output(['convert', name, '-colorspace', 'gray', '-depth', '8', 'gray:-'])
    rows = [y for y in range(h) if any(px[y * w:(y + 1) * w])]
    cols = [x for x in range(w) if any(px[y * w + x] for y in rows[:40])]
    y0, y1 = rows[0] + 1, rows[0] + (rows[-1] - rows[0]) * 3 // 25 - 1
    x0, x1 = cols[0] + 1, cols[-1] - 1
    across = [statistics.mean(abs(px[y * w + x] - px[(y + 1) * w + x]) for y in range(y0, y1))
              for x in range(x0, x1)]
    down = [statistics.mean(abs(px[y * w + x] - px[y * w + x + 1]) for x in range(x0, x1))
            for y in range(y0, y1)]
    print(f"{name}: stripes across {variation(across):.1f}%, down {variation(down):.1f}%")
