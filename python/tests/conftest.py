"""What the tests of the Python module share: the program beside it, whose
JSON and CSV outputs are the reference, and its run."""

import json
import os
import subprocess

import numpy as np
import pytest

BINARY = os.environ.get("OBRAVIK_BINARY", "")
SOURCE = os.environ.get("OBRAVIK_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))


@pytest.fixture(autouse=True)
def polish():
    """Every test compares the module with the program in one language: the
    program's own Polish (the module's language at import depends on the
    locale the tests run in, as the program's does)."""
    import obravik
    before = obravik.language()
    obravik.set_language("pl")
    yield
    obravik.set_language(before)


@pytest.fixture
def english():
    """The module's messages in English for one test, and the language before it after."""
    import obravik
    before = obravik.language()
    obravik.set_language("en")
    yield
    obravik.set_language(before)


def run_program(*args, check=True):
    """The program's standard output for args (bytes)."""
    if not BINARY or not os.path.exists(BINARY):
        pytest.fail("OBRAVIK_BINARY does not name the program (set by the CTest test)")
    env = dict(os.environ, OBRAVIK_LANG="pl")
    done = subprocess.run([BINARY, *args], capture_output=True, timeout=60, env=env)
    if check and done.returncode != 0:
        raise AssertionError("obravik %s: %d %s" % (" ".join(args), done.returncode, done.stderr.decode()))
    return done


def program_json(*args):
    """The program's JSON, every number read as a numpy.longdouble."""
    return json.loads(run_program(*args).stdout, parse_float=np.longdouble, parse_int=np.longdouble)
