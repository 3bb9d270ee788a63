"""The module as a user meets it: errors, pictures, Jupyter, matplotlib."""

import xml.etree.ElementTree as ET

import numpy as np
import pytest

import obravik
from conftest import run_program


@pytest.mark.parametrize("call,message", [
    (lambda: obravik.region("abc"), 'bad value of P "abc"'),
    (lambda: obravik.region("1e36"), "magnitude above 1e35"),
    (lambda: obravik.region(float("nan")), "bad value of P"),
    (lambda: obravik.region(1e300), "magnitude above 1e35"),
    (lambda: obravik.regions([0.1, 1e40]), "at index 1"),
    (lambda: obravik.steps(0.5, ["-1+"]), 'bad eigenvalue "-1+"'),
    (lambda: obravik.steps(0.5), "eigenvalues"),
    (lambda: obravik.steps(0.5, matrix=[[1, 2, 3], [4, 5, 6]]), "not square"),
    (lambda: obravik.steps(0.5, matrix="1 2\n3\n"), "this row has 1 entries"),
    (lambda: obravik.figure(0.5, "gif"), 'format is "svg", "pdf" or "png"'),
    (lambda: obravik.figure(0.5, xlim=(1, 0)), "bad xlim"),
    (lambda: obravik.figure(0.5, marks=[-1], h=0), "h > 0"),
    (lambda: obravik.figure(0.5, reference="rk4"), 'bad reference "rk4"'),
    (lambda: obravik.figure(0.5, dpi=5), "dpi"),
    (lambda: obravik.region(0.5).boundary(n=1), "points per arc"),
])
def test_bad_arguments_are_value_errors_with_the_programs_message(call, message, english):
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace("+", r"\+")):
        call()
    # The program says the same of the same P.
    if "value of P" in message or "magnitude" in message:
        assert message.encode() in run_program("--lang", "en", "--ranges",
                                               "1e36" if "magnitude" in message else "abc",
                                               check=False).stderr


# The same messages in Polish and in English, as the program gives them with
# --lang, and the language chosen at import.
@pytest.mark.parametrize("call,program,polish,english_text", [
    (lambda: obravik.region("abc"), ["--ranges", "abc"], 'zla wartosc P "abc": to nie jest liczba: abc',
     'bad value of P "abc": not a number: abc'),
    (lambda: obravik.steps(0.5, ["-1+"]), ["--steps", "0.5", "-1+"],
     'zla wartosc wlasna "-1+" (zapisuje sie ja jako -2, -1+3i, -1-3i lub 4i)',
     'bad eigenvalue "-1+" (write it as -2, -1+3i, -1-3i or 4i)'),
    (lambda: obravik.steps(0.5, ["-1e-4940"]), ["--steps", "0.5", "-1e-4940"],
     "blad wykonania 205 (nadmiar zmiennopozycyjny) dla P = 0.5",
     "run-time error 205 (floating-point overflow) for P = 0.5"),
])
def test_messages_are_the_programs_in_the_language_chosen(call, program, polish, english_text):
    before = obravik.language()
    try:
        for lang, text in (("pl", polish), ("en", english_text)):
            obravik.set_language(lang)
            assert obravik.language() == lang
            with pytest.raises((ValueError, obravik.RunTimeError)) as e:
                call()
            assert str(e.value) == text
            assert ("obravik: " + text + "\n").encode() in run_program("--lang", lang, *program, check=False).stderr
        with pytest.raises(ValueError, match='"de"; .*en, pl'):
            obravik.set_language("de")
        assert obravik.language() == "en" and obravik.languages() == ["en", "pl"]
    finally:
        obravik.set_language(before)


@pytest.mark.parametrize("env,language", [
    ({"OBRAVIK_LANG": "pl", "LANG": "en_US.UTF-8"}, "pl"),
    ({"OBRAVIK_LANG": "en", "LANG": "pl_PL.UTF-8"}, "en"),
    ({"LANG": "pl_PL.UTF-8"}, "pl"),
    ({"LANG": "en_GB.UTF-8"}, "en"),
    ({"LC_ALL": "C.UTF-8", "LANG": "pl_PL.UTF-8"}, "en"),  # the C locale: English, as Python's own messages
    ({"LANG": "POSIX"}, "en"),
    ({}, "en"),
    ({"LANG": "de_DE.UTF-8"}, "en"),  # no German catalogue
    ({"LANGUAGE": "pl:en", "LANG": "en_US.UTF-8"}, "pl"),
])
def test_the_language_at_import_follows_obravik_lang_then_the_locale(env, language):
    import os, subprocess, sys
    clean = {k: v for k, v in os.environ.items()
             if k not in ("OBRAVIK_LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
    done = subprocess.run([sys.executable, "-c", "import obravik; print(obravik.language())"],
                          env={**clean, **env}, capture_output=True, text=True, timeout=60)
    assert done.stdout.strip() == language, done.stderr


def test_run_time_errors_carry_their_code():
    # A step size beyond the largest real: the program's overflow, 205.
    with pytest.raises(obravik.RunTimeError) as e:
        obravik.steps(0.5, ["-1e-4940"])
    assert e.value.code == 205 and isinstance(e.value, ArithmeticError)
    assert "205" in str(e.value)
    done = run_program("--steps", "0.5", "-1e-4940", check=False)
    assert done.returncode == 4 and b"205" in done.stderr
    with pytest.raises(TypeError):
        obravik.region(None)


def test_figures_are_well_formed_in_every_format():
    svg = obravik.figure([0.125, 0.25, 0.5, 1], "svg")
    root = ET.fromstring(svg)
    ids = {g.get("id") for g in root.iter("{http://www.w3.org/2000/svg}g")}
    assert {"P_0.125", "P_0.25", "P_0.5", "P_1", "axes"} <= ids
    # The same bytes as the program's --figure.
    import tempfile, os
    with tempfile.TemporaryDirectory() as d:
        run_program("--figure", "0.5", "--mark", "-1", "-3+4i", "--h", "0.2", "--reference", "euler",
                    "--svg", os.path.join(d, "f.svg"))
        with open(os.path.join(d, "f.svg"), "rb") as f:
            want = f.read()
    # (cairo numbers its surfaces through the process)
    import re
    got = obravik.figure(0.5, marks=["-1", "-3+4i"], h="0.2", reference=["euler"])
    assert re.sub(rb"surface\d+", b"surface", got) == re.sub(rb"surface\d+", b"surface", want)
    marked = ET.fromstring(obravik.figure(0.5, marks=[-1, -10, 4j], h=0.2, xlim=(-3, 1), ylim=(-2, 2)))
    assert "marks" in {g.get("id") for g in marked.iter("{http://www.w3.org/2000/svg}g")}
    assert obravik.figure(0.3, "pdf")[:5] == b"%PDF-"
    png = obravik.figure(0.3, "png", dpi=150)
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    assert int.from_bytes(png[16:20], "big") > int.from_bytes(obravik.figure(0.3, "png")[16:20], "big")


def test_screen_is_the_programs_plot():
    import tempfile, os
    with tempfile.TemporaryDirectory() as d:
        for mono in (False, True):
            path = os.path.join(d, "s.png")
            run_program("--plot", "0.3", "--png", path, *(["--mono"] if mono else []))
            with open(path, "rb") as f:
                assert obravik.screen("0.3", mono=mono) == f.read()
    assert int.from_bytes(obravik.screen(0.6)[16:20], "big") == 640


def test_jupyter_shows_the_figure_and_a_table():
    r = obravik.region("0.6")
    svg = r._repr_svg_()
    assert svg.lstrip().startswith("<?xml") and "P_0.6" in svg
    html = r._repr_html_()
    assert "<svg" in html and "<table" in html and "bulging" in html and "extent" in html
    assert "0.7453559924999298989" in html  # the imaginary interval, every digit
    # Two figures inline in one page keep their own glyphs and clips.
    import re
    ids = [set(re.findall(r'id="([^"]+)"', obravik.region(p)._repr_html_())) for p in ("0.6", "0.1")]
    assert ids[0] and ids[1] and not ids[0] & ids[1]
    refs = set(re.findall(r'href="#([^"]+)"', html)) | set(re.findall(r"url\(#([^)]+)\)", html))
    assert refs and refs <= set(re.findall(r'id="([^"]+)"', html))
    assert "region(p)" in obravik.__doc__ and "ValueError" in obravik.region.__doc__
    assert "n points per arc" in obravik.Region.boundary.__doc__


def test_fill_region_draws_into_an_agg_canvas():
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import obravik.matplotlib as om
    fig, ax = plt.subplots(figsize=(4, 4), dpi=50)
    patch = om.fill_region(ax, 0.1, color="red")
    ax.set_xlim(-11, 1)
    ax.set_ylim(-6, 6)
    ax.set_axis_off()
    fig.canvas.draw()
    assert patch.get_label() == "P = 0.1"
    rgba = np.asarray(fig.canvas.buffer_rgba())
    to_px = ax.transData.transform
    def colour(x, y):
        px, py = to_px((x, y))
        return rgba[rgba.shape[0] - int(py), int(px)]
    # Inside each of the two parts red, between them (x = -5) and right of 0 white.
    for x in (-1, -9):
        r, g, b, _ = colour(x, 0)
        assert r > 200 and g < 200 and b < 200, (x, colour(x, 0))
    for x in (-5, 0.5):
        assert tuple(colour(x, 0)[:3]) == (255, 255, 255)
    # The patch holds what the region holds: the even-odd rule over both curves.
    path = om.region_path(0.1)
    assert path.contains_point((-1, 0)) and path.contains_point((-9, 0)) and not path.contains_point((-5, 0))
    plt.close(fig)
