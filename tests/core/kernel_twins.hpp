// Shared scaffolding of the kernel tests: the edge values and series they
// feed, columns compared value for value, every kernel set against the
// scalar one, and a run of batch_fast on one object beside batch on its twin.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/fast/kernels.hpp"

namespace brenzo::testing {

inline const double INF = std::numeric_limits<double>::infinity();
inline const double QNAN = std::numeric_limits<double>::quiet_NaN();
inline const double ABOVE_BOUND = std::nextafter(1e100, INF);  // 1.0000000000000002e100

inline double answer(std::optional<double> v) { return v ? *v : QNAN; }

// A random walk of normal steps from `start`.
inline std::vector<double> walk(std::size_t n, std::uint64_t seed, double start = 100.0) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::vector<double> x(n);
    double v = start;
    for (double& e : x) e = (v += step(g));
    return x;
}

// Bars around a random walk of closes: each opens at the previous close and
// has wicks of up to 2 above and below.
struct Hlc {
    std::vector<double> h, l, c;
};
// Bars of a smooth wave near 100, with one-price bars of `burst`'s values
// from row `at` on.
inline Hlc burst_bars(std::size_t rows, std::size_t at, const std::vector<double>& burst) {
    Hlc b;
    for (std::size_t i = 0; i < rows; ++i) {
        const double x = static_cast<double>(i);
        const double mid = 100.0 + 8.0 * std::sin(0.3 * x) + 0.05 * x;
        b.h.push_back(mid * (1.0 + 0.002 * (1.0 + std::cos(0.7 * x))));
        b.l.push_back(mid * (1.0 - 0.003 * (1.0 + std::sin(1.1 * x))));
        b.c.push_back(mid);
    }
    for (std::size_t k = 0; k < burst.size(); ++k) b.h[at + k] = b.l[at + k] = b.c[at + k] = burst[k];
    return b;
}
inline Hlc random_hlc(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::uniform_real_distribution<double> wick(0.0, 2.0);
    Hlc b;
    double close = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double open = close;
        close += step(g);
        b.h.push_back(std::fmax(open, close) + wick(g));
        b.l.push_back(std::fmin(open, close) - wick(g));
        b.c.push_back(close);
    }
    return b;
}

// The same bits, any NaN standing for any NaN.
inline bool same_value(double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

inline std::string show(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// got must hold want's values (same_value); names the first difference and
// answers whether they agree.
inline bool same_column(const std::string& what, const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() != want.size()) {
        fail(__FILE__, __LINE__, what + ": " + std::to_string(got.size()) + " values, not " + std::to_string(want.size()));
        return false;
    }
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!same_value(got[i], want[i])) {
            fail(__FILE__, __LINE__,
                 what + ": value " + std::to_string(i) + " is " + show(got[i]) + ", not " + show(want[i]));
            return false;
        }
    return true;
}

// Every kernel set that runs here, the scalar one first.
inline std::vector<const core::fast::Kernels*> runnable_sets() {
    std::vector<const core::fast::Kernels*> v;
    for (const core::fast::Kernels* k : core::fast::kernel_sets())
        if (core::fast::runs_here(*k)) v.push_back(k);
    return v;
}

// Runs `run` (a set -> all its results as doubles) on the scalar set and on
// every other set that runs here: each must give the scalar set's values.
template <class Run>
void matches_scalar(const std::string& what, Run run) {
    const std::vector<double> want = run(core::fast::scalar::kernels);
    for (const core::fast::Kernels* k : runnable_sets())
        if (k != &core::fast::scalar::kernels) same_column(what + " [" + k->name + "]", run(*k), want);
}

// `pred` holds for every set that runs here.
template <class Pred>
void check_each_set(const std::string& what, Pred pred) {
    for (const core::fast::Kernels* k : runnable_sets())
        if (!pred(*k)) fail(__FILE__, __LINE__, what + " [" + k->name + "]");
}

// Two objects fed the same `before` inputs; then batch_fast on one and batch
// on the other over `x`, into outputs pre-filled with a sentinel.
template <class Indicator>
struct FastRun {
    Indicator fast, exact;
    std::vector<double> out_fast, out_exact;
};

template <class Indicator, class Make>
FastRun<Indicator> run_twins(Make&& make, const std::vector<double>& before, const std::vector<double>& x) {
    FastRun<Indicator> r{make(), make(), std::vector<double>(x.size(), -7.0), std::vector<double>(x.size(), -7.0)};
    for (double v : before) {
        r.fast.update(v);
        r.exact.update(v);
    }
    r.fast.batch_fast(x.data(), x.size(), r.out_fast.data(), x.size());
    r.exact.batch(x.data(), x.size(), r.out_exact.data(), x.size());
    return r;
}

}  // namespace brenzo::testing
