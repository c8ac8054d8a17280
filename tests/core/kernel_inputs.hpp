// The common ground of the kernel tests (core/fast/**/*_test.cpp): the names
// they use, the scalar set as the reference, and the random and edge inputs
// every kernel meets. Each test file checks one kernel (or one road of
// several) of every set this processor runs against the scalar set, value
// for value, and the scalar set against plain references, on random inputs,
// edge values and every length class of the block loops.
#pragma once
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"
#include "kernel_reference.hpp"
#include "kernel_twins.hpp"

namespace {

using namespace brenzo::core;
using namespace brenzo::core::fast;
using brenzo::testing::ABOVE_BOUND;
using brenzo::testing::check_each_set;
using brenzo::testing::fail;
using brenzo::testing::Hlc;
using brenzo::testing::INF;
using brenzo::testing::matches_scalar;
using brenzo::testing::QNAN;
using brenzo::testing::random_hlc;
using brenzo::testing::runnable_sets;
using brenzo::testing::same_bits;
using brenzo::testing::same_column;
using brenzo::testing::same_value;
using brenzo::testing::show;
using brenzo::testing::walk;

inline const Kernels& ref() { return scalar::kernels; }

// Values of mixed sign and magnitude, so that running sums round.
inline std::vector<double> random_values(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> e(-8, 12);
    std::vector<double> x(n);
    for (double& v : x) v = std::ldexp(u(g), e(g));
    return x;
}

// The same with the extremes a kernel may meet planted in: the input bound,
// signed zeros and the smallest subnormal.
inline std::vector<double> with_edges(std::size_t n, std::uint64_t seed) {
    std::vector<double> x = random_values(n, seed);
    const double edges[] = {1e100, -1e100, 0.0, -0.0, 5e-324};
    for (std::size_t k = 0; k < std::size(edges); ++k)
        if (n) x[(k * 7919 + seed) % n] = edges[k];
    return x;
}

// A value the bound test and the validators must handle, chosen at random.
inline double edge_value(std::mt19937_64& g) {
    static const double edges[] = {QNAN, -QNAN, INF, -INF, 1e100, -1e100, ABOVE_BOUND, -ABOVE_BOUND,
                                   0.0,  -0.0,  DBL_MAX, -DBL_MAX, 5e-324};
    return edges[std::uniform_int_distribution<std::size_t>(0, std::size(edges) - 1)(g)];
}

constexpr double SENTINEL = 12345.0;


// Columns for the exact roads: random values with the edges planted, a walk
// with a flat stretch (zero changes), and copies with a hazard at a block
// edge, inside a block and near the end.
inline std::vector<std::vector<double>> road_columns(std::size_t n, std::uint64_t seed) {
    std::vector<std::vector<double>> cols = {with_edges(n, seed), walk(n, seed + 1)};
    for (std::size_t i = n / 4 + 1; i < n / 4 + 40 && i < n; ++i) cols[1][i] = cols[1][n / 4];
    const double hazards[] = {QNAN, INF, -INF, DBL_MAX, -DBL_MAX};
    std::size_t k = 0;
    for (std::size_t at : {std::size_t(511), std::size_t(512), std::size_t(700), n - 3}) {
        if (at >= n) continue;
        auto x = walk(n, seed + 2 + at);
        x[at] = hazards[k++ % std::size(hazards)];
        cols.push_back(x);
    }
    return cols;
}

// A set's whole answer as doubles: the rows done, the state after, and the
// outputs of the rows done.
inline std::vector<double> answer_of(std::size_t done, std::initializer_list<double> state, const std::vector<double>& out) {
    std::vector<double> v{static_cast<double>(done)};
    v.insert(v.end(), state);
    v.insert(v.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(done));
    return v;
}

// The plain road: rows in blocks of 512 through `row` (which answers the
// row's output and advances the state); a block that `good` refuses at its
// end stops the road, the state as before it.
template <class State, class Row, class Good>
std::size_t plain_blocks(std::size_t n, State& st, Row row, Good good, std::vector<double>& out) {
    std::size_t done = 0;
    while (done < n) {
        const std::size_t m = n - done < 512 ? n - done : 512;
        State t = st;
        bool ok = true;
        for (std::size_t k = done; k < done + m; ++k) out[k] = row(t, k, ok);
        if (!(ok && good(t))) break;
        st = t;
        done += m;
    }
    return done;
}

inline bool fin(double v) { return std::isfinite(v); }


// The judged fast bodies with their input bound of 1e100: each value beyond
// it, or not finite, planted at each row of `at` (those within x) is found
// by every set, and exactly the bound is not. `takes(set, column)` answers
// whether the body took the column.
template <class Takes>
void finds_each_hazard(const std::string& what, const std::vector<double>& x, const std::vector<std::size_t>& at,
                       Takes takes) {
    for (std::size_t pos : at) {
        if (pos >= x.size()) continue;
        for (double h : {QNAN, INF, -INF, ABOVE_BOUND, -ABOVE_BOUND, DBL_MAX, 1e100, -1e100}) {
            auto y = x;
            y[pos] = h;
            const bool in_bound = std::fabs(h) <= 1e100;
            const std::string where = show(h) + " at " + std::to_string(pos) + " of " + std::to_string(x.size());
            check_each_set(what + " finds " + where, [&](const Kernels& k) { return takes(k, y) == in_bound; });
        }
    }
}

// Rows 511 rows after `from` and every 512 rows on, below n: where the
// judged bodies test their running bound.
inline std::vector<std::size_t> with_block_edges(std::vector<std::size_t> at, std::size_t from, std::size_t n) {
    for (std::size_t e = from + 511; e < n; e += 512) at.push_back(e);
    return at;
}


// Bars with an open (the previous close) and a flat stretch.
struct Bars4 {
    std::vector<double> o, h, l, c;
};
inline Bars4 bars4(std::size_t n, std::uint64_t seed) {
    const Hlc b = random_hlc(n, seed);
    Bars4 r{std::vector<double>(n), b.h, b.l, b.c};
    for (std::size_t i = 0; i < n; ++i) {
        r.o[i] = i ? b.c[i - 1] : b.c[0];
        r.h[i] = std::fmax(r.h[i], r.o[i]);
        r.l[i] = std::fmin(r.l[i], r.o[i]);
    }
    for (std::size_t i = n / 3; i < n / 3 + 20 && i < n; ++i) r.o[i] = r.h[i] = r.l[i] = r.c[i] = 3.0;
    return r;
}

inline bool plain_bar_ok(double o, double h, double l, double c, bool with_open) {
    const bool fin = std::isfinite(h) && std::isfinite(l) && std::isfinite(c) && (!with_open || std::isfinite(o));
    return fin && l <= c && c <= h && (!with_open || (l <= o && o <= h));
}


// For the lap kernels (skewness, pearson): a walk with what makes the guard
// restart a lap: flat stretches (one of a value whose mean is inexact), an
// outlier and a jump, all within the bound.
inline std::vector<double> with_stretches(std::size_t n, std::uint64_t seed) {
    std::vector<double> x = walk(n, seed);
    for (std::size_t i = n / 5; i < n / 5 + n / 10 && i < n; ++i) x[i] = x[n / 5];
    for (std::size_t i = n / 2; i < n / 2 + n / 10 && i < n; ++i) x[i] = 0.1;
    if (n > 10) x[(2 * n) / 3] = 1e12;
    for (std::size_t i = (4 * n) / 5; i < n; ++i) x[i] += 1e6;
    return x;
}

const std::size_t LAP_PERIODS[] = {3, 4, 5, 15, 16, 17, 31, 64};

inline std::vector<std::size_t> lap_lengths(std::size_t p) {
    return {p, p + 1, p + 3, 2 * p, 2 * p + 5, 16 * p + 5, 17 * p + 3, 40 * p + 7, 3001};
}

}  // namespace
