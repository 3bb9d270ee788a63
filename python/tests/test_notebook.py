"""The example notebook runs from top to bottom in a fresh kernel
(python3-nbclient, python3-ipykernel) and shows what it says it shows."""

import os

import nbformat
import numpy as np
import pytest
from nbclient import NotebookClient

import obravik
from conftest import SOURCE


def test_the_example_notebook_runs_and_its_outputs_hold(tmp_path):
    nb = nbformat.read(os.path.join(SOURCE, "examples", "stability.ipynb"), as_version=4)
    os.environ.setdefault("PYDEVD_DISABLE_FILE_VALIDATION", "1")
    NotebookClient(nb, timeout=180, kernel_name="python3", resources={"metadata": {"path": str(tmp_path)}}).execute()
    cells = [c for c in nb.cells if c.cell_type == "code"]
    assert all(o.output_type != "error" for c in cells for o in c.outputs)

    def text(i):
        return "".join(o.get("text", "") for o in cells[i].outputs if o.output_type == "stream")

    def data(i):
        return [o.data for o in cells[i].outputs if o.output_type in ("execute_result", "display_data")]

    # The shapes as P moves: every case of the family in its row.
    shapes = text(1)
    for p, shape in [("-0.2", "two_parts"), ("0.0", "circle"), ("0.125", "two_parts"), ("0.25", "connected"),
                     ("0.6", "bulging")]:
        assert any(line.startswith("P = " + p) and shape in line for line in shapes.splitlines()), (p, shapes)
    assert "[-8.000000, -4.000000]" in shapes
    # The region shows itself as its figure and its table.
    shown = data(2)[0]
    assert "text/html" in shown and "image/svg+xml" in shown and "<table" in shown["text/html"]
    assert "0.7453559924999298989" in text(2)
    # The largest h of the heat equation's spectrum is the program's.
    heat = text(4)
    n = 19
    dx = 1 / (n + 1)
    a = (np.diag(-2 * np.ones(n)) + np.diag(np.ones(n - 1), 1) + np.diag(np.ones(n - 1), -1)) / dx**2
    assert "largest stable h: %s" % obravik.steps(0.5, matrix=a).largest_h in heat
    assert "ratio 2.000000" in text(5)
    # The slide's figure, written and shown; the matplotlib axes drawn.
    assert "image/svg+xml" in data(6)[0]
    assert (tmp_path / "heat-heun.svg").stat().st_size > 10000
    assert "saved 3 regions" in text(7) and (tmp_path / "regions.png").exists()
