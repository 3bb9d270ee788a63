#!/usr/bin/env python3
"""Compares obravik --steps with the high-precision reference on random spectra.

For COUNT random pairs of P and eigenvalues (P of every sign and size, the
eigenvalues spread over the left half-plane, the imaginary axis, tiny and
huge moduli) the program's intervals must be the reference's ends rounded to
the nearest 80-bit real (tools/steps_reference.py), interval for interval.
An interval narrower than the reals around it holds no real step and is left
out by the program; the reference keeps it, and such ones are skipped.

    tools/steps_compare.py PROGRAM [COUNT] [SEED]      exit 1 on a difference
"""
import json
import random
import subprocess
import sys

import mpmath as mp

sys.path.insert(0, __file__.rsplit('/', 1)[0])
import steps_reference as ref  # noqa: E402


def rounded(x):
    with mp.workprec(64):
        return +x


def holds_a_real(lo, hi):
    """Whether [lo, hi] holds an 80-bit real."""
    if hi is None or lo == 0:
        return True
    with mp.workprec(64):
        c = mp.mpf(lo, rounding='c')
    return c <= hi


def random_case(rng):
    kind = rng.random()
    if kind < 0.1:
        p = rng.choice(['0', '0.125', '0.25', '0.5', '1e-19', '1.08e-19', '-0.5', '1e6'])
    else:
        p = '%.*g' % (rng.randint(1, 19), rng.choice([1, -1, 1, 1]) * 10 ** rng.uniform(-30, 8))
    lams = []
    for _ in range(rng.randint(1, 4)):
        scale = 10 ** rng.uniform(-6, 6) if rng.random() < 0.8 else 10 ** rng.uniform(-300, 300)
        re = -rng.uniform(0, 1) * scale if rng.random() < 0.9 else rng.uniform(0, 0.1) * scale
        im = rng.uniform(-1, 1) * scale if rng.random() < 0.8 else 0.0
        if rng.random() < 0.1:
            re = 0.0
        lam = '%.*g' % (rng.randint(1, 19), re)
        if im != 0:
            lam += '%+.*gi' % (rng.randint(1, 19), im)
        if re == 0 and im == 0:
            lam = '-1'
        lams.append(lam.replace('+-', '-'))
    return p, lams


def main():
    program = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    mp.mp.dps = 800
    bad = skipped = 0
    for n in range(count):
        p_text, lams = random_case(rng)
        run = subprocess.run([program, '--steps', p_text, *lams, '--json'], capture_output=True, text=True)
        if run.returncode != 0:
            print('exit %d for --steps %s %s: %s' % (run.returncode, p_text, ' '.join(lams), run.stderr.strip()))
            bad += 1
            continue
        got = json.loads(run.stdout, parse_float=str, parse_int=str)
        p = ref.real80(p_text)
        for lam, item in zip(lams, got['eigenvalues']):
            a, b = ref.parse_lambda(lam)
            try:
                exact = ref.intervals(p, a, b)
            except mp.NoConvergence:
                skipped += 1
                continue
            want = [(rounded(lo), None if hi is None else rounded(hi)) for lo, hi in exact if holds_a_real(lo, hi)]
            with mp.workprec(64):
                have = [(mp.mpf(lo), None if hi is None else mp.mpf(hi)) for lo, hi in item['intervals']]
            if have != want:
                bad += 1
                print('P = %s, lambda = %s: program %s, reference %s' % (
                    p_text, lam, item['intervals'],
                    [(ref.text80(lo), ref.text80(hi)) for lo, hi in want]))
    print('%d cases, %d differences, %d eigenvalues the reference could not solve' % (count, bad, skipped))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
