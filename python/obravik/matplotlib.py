"""The exact region in your own matplotlib axes.

    import matplotlib.pyplot as plt, obravik.matplotlib
    fig, ax = plt.subplots()
    obravik.matplotlib.fill_region(ax, 0.5, color="tab:blue", alpha=0.3)
    ax.set_aspect("equal")
"""

import numpy as _np
from matplotlib.patches import PathPatch as _PathPatch
from matplotlib.path import Path as _Path

from . import outlines as _outlines
from . import region as _region
from . import _text

__all__ = ["fill_region", "region_path"]


def region_path(p, n=2048):
    """The region of P as a matplotlib Path: its closed boundary curves
    |R(z)| = 1 (obravik.outlines), filled by the even-odd rule."""
    vertices, codes = [], []
    for curve in _outlines(p, n):
        xy = _np.column_stack([curve.real, curve.imag])
        vertices.append(_np.vstack([xy, xy[:1]]))
        c = _np.full(len(xy) + 1, _Path.LINETO, dtype=_Path.code_type)
        c[0], c[-1] = _Path.MOVETO, _Path.CLOSEPOLY
        codes.append(c)
    return _Path(_np.concatenate(vertices), _np.concatenate(codes))


def fill_region(ax, p, n=2048, autoscale=True, **style):
    """Draws the exact region |1 + z + P z^2| <= 1 of P into the axes ax as
    a PathPatch (returned).  style goes to the patch (color, alpha,
    facecolor, edgecolor, linewidth, label, zorder, ...); by default a
    translucent fill with its outline and the label "P = ...".  autoscale
    widens the axes' limits to hold the region."""
    style.setdefault("label", "P = %s" % _text(_region(p).p))
    if "color" not in style and "facecolor" not in style:
        style.setdefault("facecolor", (0.12, 0.47, 0.71, 0.25))
        style.setdefault("edgecolor", (0.12, 0.47, 0.71))
    elif "color" in style and "alpha" not in style:
        style["alpha"] = 0.35
    patch = _PathPatch(region_path(p, n), **style)
    ax.add_patch(patch)
    if autoscale:
        ax.update_datalim(patch.get_path().vertices)
        ax.autoscale_view()
    return patch
