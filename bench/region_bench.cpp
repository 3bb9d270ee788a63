// The region engine: one classification (with its 201-sample sweep for
// P > 0.125) and the boundary point the curve tracer samples, against the
// plain formulas for the ordinate over the abscissa.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/region.h"

namespace {

void BM_classify_region(benchmark::State& state, Real80 p) {
    for (auto _ : state) {
        const RegionState r = classify_region(p);
        benchmark::DoNotOptimize(r.im_max);
    }
}
BENCHMARK_CAPTURE(BM_classify_region, wide_0_6, 0.6L);
BENCHMARK_CAPTURE(BM_classify_region, connected_0_3, 0.3L);
BENCHMARK_CAPTURE(BM_classify_region, two_parts_0_1, 0.1L);
BENCHMARK_CAPTURE(BM_classify_region, tiny_1e_12, 1e-12L);
// Below about 5e-2467 the far root is formed scaled.
BENCHMARK_CAPTURE(BM_classify_region, tiny_1e_4000, 1e-4000L);
BENCHMARK_CAPTURE(BM_classify_region, tiny_negative_1e_4900, -1e-4900L);

// One arc of 101 samples as the tracer takes them.
void BM_boundary_arc(benchmark::State& state, Real80 p, BoundaryMode mode) {
    const RegionState r = classify_region(p);
    const BoundarySelectors sel{mode, false, true, true};
    const Real80 t0 = mode == BoundaryMode::abscissa ? 0 : r.re_min(1),
                 t1 = mode == BoundaryMode::abscissa ? r.cross_height : r.re_max(1);
    const Real80 h = (t1 - t0) / 100;
    for (auto _ : state) {
        for (int k = 0; k <= 100; ++k) {
            Real80 x, y;
            boundary_point(r, sel, k * h + t0, x, y, k == 0 || k == 100);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * 101);
}
BENCHMARK_CAPTURE(BM_boundary_arc, over_x_0_6, 0.6L, BoundaryMode::ordinate);
BENCHMARK_CAPTURE(BM_boundary_arc, over_x_0_01, 0.01L, BoundaryMode::ordinate);
BENCHMARK_CAPTURE(BM_boundary_arc, over_x_near_0_125, 0.125L + 1e-15L, BoundaryMode::ordinate);
BENCHMARK_CAPTURE(BM_boundary_arc, bulge_0_6, 0.6L, BoundaryMode::abscissa);
BENCHMARK_CAPTURE(BM_boundary_arc, circle_0, 0.0L, BoundaryMode::circle);

// The ordinate over the abscissa evaluated as the formulas stand, without
// fault checks: the cost of the rearranged arithmetic and of the checks.
Real80 plain_ordinate(Real80 p, Real80 x) {
    const Real80 v = (p * x + 1) * x + 1;
    const Real80 c = (v * v - 1) / (p * p);
    const Real80 b = -((p + p) * ((p * x + 1) * x - 1) + 1) / (p * p + p * p);
    const Real80 d = b * b - c;
    Real80 u;
    if (d >= 0) {
        const Real80 r = std::sqrt(d);
        u = b >= 0.9999999999L * r ? b - r : b + r;
    } else {
        u = b;
    }
    return u > 0 ? std::sqrt(u) : 0;
}

void BM_plain_ordinate_arc(benchmark::State& state, Real80 p) {
    const Real80 t0 = -1 / p, h = (0 - t0) / 100;
    for (auto _ : state) {
        for (int k = 0; k <= 100; ++k) {
            benchmark::DoNotOptimize(plain_ordinate(p, k * h + t0));
        }
    }
    state.SetItemsProcessed(state.iterations() * 101);
}
BENCHMARK_CAPTURE(BM_plain_ordinate_arc, plain_0_6, 0.6L);

}  // namespace
