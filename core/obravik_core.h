// obravik_core: the mathematics of the method family R(z) = 1 + z + P z^2,
// the stability polynomial of the two-stage explicit Runge-Kutta methods with
// P = a*v.  The result screen, the command-line tasks, the page, the
// explorer and the Python module all read it; it knows nothing of screens,
// hosts or the command line.
//
// What it computes
//   classify_region(P) -> RegionState   the region |R(z)| <= 1 of one P as a
//       plain value: its case (RegionCase A..D), the headline of its case
//       (CaseTitle), how its boundary is followed (BoundaryMode), the stable
//       real intervals (stable_intervals()), the extent of a wide region,
//       the largest ordinate im_max, the plot window and the coefficients of
//       the boundary.
//   boundary_point, boundary_arcs, boundary_samples   the boundary as the
//       result screen traces it: the parametrisation over the abscissa (or
//       over the ordinate for the bulges of a wide region), arc by arc, 101
//       samples each (--boundary).
//   result_panel(region) -> ResultPanel   the texts of the result screen:
//       the two headlines and the ranges panel's lines (labels, values,
//       widths) in the program's Polish, made once for the screen, --ranges,
//       the page and the terminal.
//   region_outlines, figure_scene   the closed curves |R(z)| = 1 from their
//       exact parametrisation z(theta), R(z) = e^(i theta) (--figure), with
//       legend, intervals, ticks and window.
//   stable_steps, intersect_steps, stable_steps_of_all, largest_stable_step
//       the stable step sizes h of y' = Ay:
//       for each eigenvalue lambda the h > 0 with h lambda in the region, and
//       their intersection over all eigenvalues (--steps; core/steps.h).
//   parse_matrix, matrix_eigenvalues   a square matrix written as text (real
//       or complex entries) and its eigenvalues (Eigen; core/matrix.h).
//   mark_inside, FigureOptions   markers z = h lambda by the exact test of the
//       stable steps, reference curves and a window of a figure's own.
//   decimal_range   values of P evenly spaced between two decimal texts,
//       each rounded once from its exact value.
//   format_real, number_text, shortest_real_text   the texts of reals: the
//       screen's fixed and exponent forms, 21 significant digits, and the
//       fewest digits that read back.
//
// Values and units
//   Real80 is the 80-bit extended real (long double; in WebAssembly the
//   128-bit IEEE real).  z = x + iy is h lambda, the step size times an
//   eigenvalue: x the real part (abscissa), y the imaginary part (ordinate),
//   no units.  Intervals run from re_min to re_max; interval i of the panel is
//   re_min(i), re_max(i) with i = 1, 2.  Figures are in doubles.
//
// Errors
//   Every function is deterministic and depends on its arguments alone; the
//   core keeps no state (the program's current region is the program's).  A floating-point
//   fault (overflow, division by zero, invalid operation) or a NaN or an
//   infinity handed in is thrown as RunError{code, where} with the PC
//   run-time's code: 200 division by zero, 205 floating-point overflow, 207
//   invalid operation; an index out of its range is 201.  Nothing returns a
//   NaN or an infinity.  classify_region sets aside fault flags the caller
//   left raised and gives them back; boundary_samples clears them first.
#pragma once

#include "core/decimal_range.h"
#include "core/figure.h"
#include "core/matrix.h"
#include "core/realfmt.h"
#include "core/region.h"
#include "core/result_panel.h"
#include "core/steps.h"
#include "core/window.h"
