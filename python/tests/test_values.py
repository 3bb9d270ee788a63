"""Every value of the module against the program's own outputs, to the last
digit of the 80-bit real: --ranges --json, --boundary, --steps --json."""

import numpy as np
import pytest

import obravik
from conftest import program_json, run_program

# Each case of the family and the borders between them: the circle, both
# kinds of two parts, P = 1/8 where they touch, the connected and the
# bulging region, tiny and huge magnitudes.
P_TEXTS = ["0", "0.05", "0.1", "0.125", "0.2", "0.25", "0.3", "0.5", "0.6", "1", "3.7", "-0.2", "-1", "-99999999",
           "1e-20", "0.03", "0.1666666666666666666", "999999999", "0.30000000000000004"]


def exact(x):
    return np.longdouble(x)


def same(a, b):
    """Equal as 80-bit reals, NaN with NaN."""
    a, b = np.asarray(a, dtype=np.longdouble), np.asarray(b, dtype=np.longdouble)
    return a.shape == b.shape and bool(np.all((a == b) | (np.isnan(a) & np.isnan(b))))


@pytest.mark.parametrize("text", P_TEXTS)
def test_region_equals_ranges_json(text):
    want = program_json("--ranges", text, "--json")
    r = obravik.region(text)
    assert r.p == want["p"]
    assert r.case == want["case"]
    assert r.wide == want["wide"]
    assert r.parts == want["parts"]
    assert r.title == want["title"]
    assert same(r.intervals, want["intervals"])
    if want["wide"]:
        assert same(r.extent, want["extent"])
        assert r.shape == "bulging"
    else:
        assert r.extent is None
    assert r.im_max == want["im_max"]
    assert same(r.window, want["window"])
    assert r.im_extent == want["im_extent"]
    assert r.imaginary_interval == want["imaginary_interval"]
    assert r.shape == {"A": "bulging" if r.wide else "connected", "B": "two_parts", "C": "circle",
                       "D": "two_parts"}[r.case]
    # The panel is the text of --ranges.
    assert r.panel == run_program("--ranges", text).stdout.decode("utf-8")


def test_regions_equals_region_for_every_p():
    ps = np.array([obravik.region(t).p for t in P_TEXTS], dtype=np.longdouble)
    d = obravik.regions(ps)
    for i, text in enumerate(P_TEXTS):
        r = obravik.region(text)
        assert d["p"][i] == r.p
        assert d["case"][i] == r.case and d["shape"][i] == r.shape
        assert d["parts"][i] == r.parts and d["wide"][i] == r.wide
        k = d["interval_count"][i]
        assert k == len(r.intervals)
        assert same(d["intervals"][i][:k], r.intervals)
        assert np.all(np.isnan(d["intervals"][i][k:]))
        assert same(d["extent"][i], r.extent if r.extent is not None else [np.nan, np.nan])
        for name in ("im_max", "im_extent", "imaginary_interval"):
            assert d[name][i] == getattr(r, name), name
        assert same(d["window"][i], r.window)
    # A range through the program's own range rounding: the same values of P.
    want = program_json("--ranges", "0.05:0.6:12", "--json")
    d = obravik.regions(np.array([w["p"] for w in want], dtype=np.longdouble))
    assert same(d["im_max"], [w["im_max"] for w in want])
    assert same(d["intervals"][:, 0, :], [w["intervals"][0] for w in want])


def test_shapes_and_dtypes():
    r = obravik.region(0.6)
    assert isinstance(r.p, np.longdouble) and isinstance(r.im_max, np.longdouble)
    assert r.intervals.dtype == np.longdouble and r.intervals.shape == (1, 2)
    assert r.window.shape == (4,) and r.extent.shape == (2,)
    assert obravik.region(0.1).intervals.shape == (2, 2)
    assert float(r.im_max) == pytest.approx(1.6244657241348273)
    arcs = r.boundary()
    assert [a.kind for a in arcs] == ["band", "upper", "lower", "bulge", "bulge", "bulge", "bulge"]
    assert all(a.z.dtype == np.clongdouble and a.z.shape == (101,) for a in arcs)
    assert all(a.t.dtype == np.longdouble and a.t.shape == (101,) for a in arcs)
    assert {a.z.shape for a in r.boundary(n=7)} == {(7,)}
    grid = np.linspace(-1, 1, 12).reshape(3, 4)
    d = obravik.regions(grid)
    assert d["p"].shape == (3, 4) and d["p"].dtype == np.longdouble
    assert d["intervals"].shape == (3, 4, 2, 2) and d["window"].shape == (3, 4, 4)
    assert d["shape"].dtype.kind == "U" and d["parts"].dtype == np.int8 and d["wide"].dtype == bool
    s = obravik.steps(0.25, [-1 + 3j, -100])
    assert s.eigenvalues.dtype == np.clongdouble
    assert [a.shape for a in s.intervals] == [(1, 2), (1, 2)] and s.all.dtype == np.longdouble
    assert all(c.dtype == np.complex128 for c in obravik.outlines(0.1))
    assert len(obravik.outlines(0.1)) == 2 and len(obravik.outlines(0.3)) == 1


def test_floats_mean_their_decimals_and_longdoubles_themselves():
    assert obravik.region(0.1).p == obravik.region("0.1").p
    assert obravik.region(0.1).p != np.longdouble(0.1)  # the double next to 0.1 is another P
    third = np.longdouble(1) / 3
    assert obravik.region(third).p == third
    assert obravik.region(2).p == 2
    assert obravik.regions([0.1])["p"][0] == obravik.region("0.1").p


@pytest.mark.parametrize("text", ["0.1", "0.6", "-0.2", "0", "0.125"])
def test_boundary_equals_the_programs_samples(text):
    lines = run_program("--boundary", text).stdout.decode().splitlines()[1:]
    rows = [line.split(",") for line in lines]
    arcs = obravik.region(text).boundary()
    got = [(str(i + 1), a.kind, t, z) for i, a in enumerate(arcs) for t, z in zip(a.t, a.z)]
    assert len(got) == len(rows)
    for (arc, kind, t, z), row in zip(got, rows):
        assert (arc, kind) == (row[0], row[1])
        assert t == exact(row[2]) and z.real == exact(row[3]) and z.imag == exact(row[4])


SPECTRA = [
    ("0.25", ["-2", "-1+3i", "-1-3i", "-100"]),
    ("0.05", ["-2", "-3.5+0.2i"]),
    ("0.6", ["4i", "-0.001+2i"]),
    ("0.5", ["-1e-3", "-1e10+1e10i", "0"]),
    ("-0.2", ["-1", "0.5"]),
    ("0", ["-1+1i"]),
    ("0.125", ["-8", "-7.9", "-1e-300-1e-300i"]),
]


@pytest.mark.parametrize("p,lambdas", SPECTRA)
def test_steps_equal_steps_json(p, lambdas):
    want = program_json("--steps", p, *lambdas, "--json")
    got = obravik.steps(p, lambdas)
    assert got.p == want["p"]
    for e, w, iv in zip(got.eigenvalues, want["eigenvalues"], got.intervals):
        assert e.real == w["re"] and e.imag == w["im"]
        assert iv.shape == (len(w["intervals"]), 2)
        for (lo, hi), (wlo, whi) in zip(iv, w["intervals"]):
            assert lo == wlo
            assert (np.isinf(hi) and whi is None) or hi == whi
    assert got.all.shape == (len(want["all"]), 2)
    for (lo, hi), (wlo, whi) in zip(got.all, want["all"]):
        assert lo == wlo and ((np.isinf(hi) and whi is None) or hi == whi)
    # The same eigenvalues as complex numbers (their decimals) and as clongdouble.
    as_numbers = obravik.steps(p, np.array([complex(t.replace("i", "j")) if "i" in t else float(t)
                                            for t in lambdas]))
    for a, b in zip(as_numbers.intervals, got.intervals):
        assert same(a, b)


def test_largest_h_and_the_matrix():
    s = obravik.steps("0.25", ["-1+3i", "-1-3i", "-100"])
    text = run_program("--steps", "0.25", "-1+3i", "-1-3i", "-100").stdout.decode()
    assert "largest stable h from 0: 0.04\n" in text
    assert s.largest_h == np.longdouble("0.04") == s.all[0][1]
    m = obravik.steps("0.25", matrix=[[0, 1, 0], [-10, -2, 0], [0, 0, -100]])
    assert [complex(e) for e in m.eigenvalues] == [-100, -1 - 3j, -1 + 3j]  # by real part, then imaginary
    assert m.largest_h == s.largest_h
    # As the program reads a matrix file.
    import tempfile, os
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "a.txt")
        with open(path, "w") as f:
            f.write("0 1\n-10 -2\n")
        want = program_json("--steps", "0.5", "--matrix", path, "--json")
    got = obravik.steps("0.5", matrix="0 1\n-10 -2\n")
    assert got.all[0][1] == want["all"][0][1]
    assert obravik.steps(0.5, [0]).largest_h == np.inf
    assert obravik.steps(0.5, [1]).largest_h == 0


def test_regions_of_many_p_agree_with_region_and_name_the_first_fault(english):
    # Enough values for the computation to be split among threads.
    ps = np.linspace(-2.0, 3.0, 200_001)
    d = obravik.regions(ps)
    for i in (0, 1, 40_000, 100_000, 123_457, 199_999, 200_000):
        r = obravik.region(float(ps[i]))
        assert d["p"][i] == r.p and d["im_max"][i] == r.im_max and d["shape"][i] == r.shape
        assert same(d["intervals"][i][:d["interval_count"][i]], r.intervals)
    bad = np.full(200_000, np.longdouble(0.3))
    bad[150_000] = np.longdouble(10) ** -4950  # a subnormal: the program's overflow
    bad[190_000] = np.nan
    with pytest.raises(obravik.RunTimeError, match="at index 150000") as e:
        obravik.regions(bad)
    assert e.value.code == 205
    bad[100] = np.nan
    with pytest.raises(ValueError, match="at index 100"):
        obravik.regions(bad)
