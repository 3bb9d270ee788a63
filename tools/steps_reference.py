#!/usr/bin/env python3
"""Stable step sizes of y' = lambda y for R(z) = 1 + z + P z^2, in high precision.

Independent of the program: the roots of the cubic |R(h lambda)|^2 - 1 = h c(h)
by mpmath at 800 digits, from the 80-bit values of P and lambda (the decimal
inputs rounded to 64 significant bits, as the program reads them).  Each end of
an interval is printed rounded to 64 bits with 21 significant digits, as the
program prints it.

    tools/steps_reference.py P LAMBDA...        e.g. 0.6 -2 -1+3i 4i
"""
import re
import sys

import mpmath as mp


def real80(text):
    with mp.workprec(64):
        return mp.mpf(text)


NUMBER = r'(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?'


def parse_lambda(text):
    """-2, -1+3i, -1-3i, 4i, -i: the real and imaginary parts as 80-bit values."""
    text = text.strip()
    m = re.fullmatch(r'([+-]?)(%s)?i' % NUMBER, text)
    if m:
        return mp.mpf(0), real80(m.group(1) + (m.group(2) or '1'))
    m = re.fullmatch(r'([+-]?%s)(?:([+-])(%s)?i)?' % (NUMBER, NUMBER), text)
    if not m:
        raise ValueError('bad eigenvalue ' + text)
    im = mp.mpf(0) if m.group(2) is None else real80(m.group(2) + (m.group(3) or '1'))
    return real80(m.group(1)), im


def intervals(p, a, b):
    if a == 0 and b == 0:
        return [(0, None)]
    # lambda = 2^k (a + ib) with |a|, |b| near 1: the steps scale by 2^-k.
    k = int(mp.floor(mp.log(max(abs(a), abs(b)), 2)))
    a, b = mp.ldexp(a, -k), mp.ldexp(b, -k)
    return [(mp.ldexp(lo, -k), None if hi is None else mp.ldexp(hi, -k)) for lo, hi in scaled_intervals(p, a, b)]


def scaled_intervals(p, a, b):
    m = a * a + b * b
    u = a * a - b * b
    coeffs = [p * p * m * m, 2 * p * a * m, m + 2 * p * u, 2 * a]
    while coeffs and coeffs[0] == 0:
        coeffs.pop(0)
    c = lambda h: mp.polyval(coeffs, h)
    roots = []
    if len(coeffs) > 1:
        for r in mp.polyroots(coeffs, maxsteps=20000, extraprec=1600):
            if abs(mp.im(r)) < mp.mpf(10) ** -300 * (1 + abs(r)) and mp.re(r) > 0:
                roots.append(mp.re(r))
    roots.sort()
    # A double root (the neck of P = 1/8) comes as two values a rounding
    # apart: it is one end.
    merged = []
    for r in roots:
        if merged and abs(r - merged[-1]) < mp.mpf(10) ** -300 * (1 + abs(r)):
            continue
        merged.append(r)
    roots = merged
    out, lo = [], mp.mpf(0)
    for r in roots:
        probe = r / 2 if lo == 0 else mp.sqrt(lo * r)
        if c(probe) < 0:
            if out and out[-1][1] == lo:
                out[-1] = (out[-1][0], r)
            else:
                out.append((lo, r))
        lo = r
    return out


def text80(x):
    if x is None:
        return 'null'
    if x == 0:
        return '0'
    with mp.workprec(64):
        y = +x
    return mp.nstr(y, 21, strip_zeros=False, min_fixed=-4, max_fixed=22).replace('e-0', 'e-')


def main():
    mp.mp.dps = 800
    p = real80(sys.argv[1])
    for t in sys.argv[2:]:
        a, b = parse_lambda(t)
        print(t, ' '.join('[%s,%s]' % (text80(lo), text80(hi)) for lo, hi in intervals(p, a, b)))


if __name__ == '__main__':
    main()
