"""OBRAVIK as a library: the absolute stability of the two-stage explicit
Runge-Kutta methods, R(z) = 1 + z + P z^2 with P = a*v, computed exactly.

    >>> import obravik
    >>> r = obravik.region("0.25")
    >>> r.shape, r.intervals
    ('connected', array([[-4., 0.]], dtype=float128))
    >>> obravik.steps(0.25, [-1+3j, -1-3j, -100]).largest_h
    0.04

What it gives
    region(p)        the Region of one P: its shape, stable real intervals,
                     im_max, im_extent, imaginary_interval, plot window, and
                     Region.boundary() the exact boundary arc by arc
    regions(ps)      the same figures for an array of P in one call (a dict
                     of NumPy arrays)
    steps(p, eigenvalues, matrix=)   the stable step sizes h of y' = Ay and
                     the largest stable h
    figure(ps, ...)  the picture of obravik --figure as SVG, PDF or PNG bytes
    screen(p)        the program's result screen as PNG bytes
    outlines(p)      the closed curves |R(z)| = 1 the figure fills
    obravik.matplotlib.fill_region(ax, p)   the exact region in your axes

Values
    Every real is a numpy.longdouble: the program's 80-bit real on x86-64
    Linux, so the values equal the program's --ranges --json and --steps
    --json to the last digit; float() gives the nearest double.  P may be a
    str ("0.1", read as the program's field reads it), a numpy.longdouble
    (taken as it is), a float (taken as its decimal: 0.1 is the program's 0.1)
    or an int.

Errors
    ValueError with the program's message for a bad P or argument;
    obravik.RunTimeError (ArithmeticError, with .code such as 205) where the
    program would show its run-time error box.

Language
    The messages are those of the program, in English or in Polish:
    obravik.set_language("pl") or ("en"); obravik.language() says which.  At
    import the language is OBRAVIK_LANG, else the locale's when it is Polish
    or English; the C and POSIX locales give English (the program itself
    gives Polish there), as the rest of a traceback is.  Field names (shape,
    case, intervals) are the same in every language.

In Jupyter a Region shows itself as its figure with its figures in a table.
"""

from ._obravik import (Arc, Region, RunTimeError, Steps, figure, language, languages, outlines, region,
                       regions, screen, set_language, steps)

__all__ = ["Arc", "Region", "RunTimeError", "Steps", "figure", "language", "languages", "outlines", "region",
           "regions", "screen", "set_language", "steps"]
__version__ = "1.0.0"

import os as _os

from . import _obravik
_obravik._set_program_path(_os.path.join(_os.path.dirname(_os.path.abspath(__file__)), "obravik"))


def _text(v):
    """The shortest decimal of a longdouble that reads back to it."""
    import numpy
    return numpy.format_float_positional(v, unique=True, trim="-") if abs(v) < 1e16 else str(v)


_svg_count = 0


def _own_ids(svg):
    """The SVG with every id (its glyphs, clips, groups) made its own, so that
    several figures inline in one page do not take each other's glyphs."""
    import re
    global _svg_count
    _svg_count += 1
    prefix = "obravik%d-" % _svg_count
    svg = re.sub(r'\bid="', 'id="' + prefix, svg)
    svg = re.sub(r'href="#', 'href="#' + prefix, svg)
    return re.sub(r'url\(#', 'url(#' + prefix, svg)


def _region_svg(self):
    """The region's figure (obravik --figure P) as SVG text."""
    return _own_ids(figure([self.p], "svg").decode("utf-8"))


def _region_html(self):
    """The figure and the numbers of the region, as an HTML table."""
    import html
    rows = [("P", _text(self.p)), ("shape", self.shape), ("case", self.case)]
    for i, (lo, hi) in enumerate(self.intervals, 1):
        rows.append(("stable interval %d" % i if len(self.intervals) > 1 else "stable interval",
                     "[%s, %s]" % (_text(lo), _text(hi))))
    if self.extent is not None:
        rows.append(("extent", "[%s, %s]" % (_text(self.extent[0]), _text(self.extent[1]))))
    rows += [("im_max", _text(self.im_max)), ("im_extent", _text(self.im_extent)),
             ("imaginary interval", "|y| \u2264 %s" % _text(self.imaginary_interval))]
    table = "".join("<tr><th style='text-align:left'>%s</th><td style='text-align:left'>%s</td></tr>"
                    % (html.escape(k), html.escape(v)) for k, v in rows)
    svg = _region_svg(self)
    svg = svg[svg.find("<svg"):]  # without the XML declaration
    return ("<div style='display:flex;gap:1em;align-items:flex-start'>"
            "<div>%s</div><table class='obravik-region'>%s</table></div>" % (svg, table))


Region._repr_svg_ = _region_svg
Region._repr_html_ = _region_html
