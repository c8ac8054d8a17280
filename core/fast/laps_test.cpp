// The lap kernels of the anchored windows (core/fast/kernels/laps.inc): every
// instruction set this processor runs against the scalar set, the values
// taken, the window left and every answer bit for bit (their agreement with
// the classes' steps is tested beside the classes, lap_batch_test.cpp), on
// walks across the judged range, with zeros, repeats and hazards.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/blocks/co_moment_window.hpp"
#include "core/blocks/linreg.hpp"
#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "kernel_twins.hpp"

namespace {

using namespace brenzo::core;
using namespace brenzo::core::fast;
using brenzo::testing::INF;
using brenzo::testing::matches_scalar;
using brenzo::testing::QNAN;
using brenzo::testing::show;
using brenzo::testing::walk;

const double SENTINEL = -12345.678;

// A walk at a scale, with zeros, repeats and a stretch beyond the judged
// range (which ends the kernel's call there): the values taken, the answers
// and the window each set leaves must be the scalar set's.
std::vector<double> lap_column(std::size_t n, std::uint64_t seed, double scale, bool hazards) {
    std::vector<double> x = walk(n, seed);
    for (double& v : x) v *= scale;
    if (hazards && n > 40) {
        for (std::size_t i = 3; i < n; i += 17) x[i] = 0.0;
        for (std::size_t i = 5; i < n; i += 23) x[i] = x[i - 1];
        x[(3 * n) / 4] = 1e90;
    }
    return x;
}

// The moment kernel from row p, its window the first p rows as the step
// leaves them.
std::vector<double> run_moment_laps(const Kernels& k, const std::vector<double>& x, std::size_t p) {
    AnchoredMoments w(p);
    for (std::size_t i = 0; i < p; ++i) w.push(x[i]);
    double state[5] = {w.anchor, w.s1, w.s2, w.watch.floor, static_cast<double>(w.watch.run)};
    std::vector<double> u(lap_scratch(p), SENTINEL), out(x.size() - p, SENTINEL);
    const std::size_t taken = k.moment_laps(x.data() + p, x.size() - p, p, AnchoredMoments::tolerance, state,
                                            u.data(), out.data());
    std::vector<double> r = {static_cast<double>(taken)};
    r.insert(r.end(), state, state + 5);
    r.insert(r.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(taken));
    return r;
}

std::vector<double> run_regression_laps(const Kernels& k, const std::vector<double>& x, std::size_t p, int readout) {
    RollingRegression w(p);
    for (std::size_t i = 0; i < p; ++i) w.push(x[i]);
    const double fit[2] = {w.sum_x, w.denominator};
    double state[6] = {w.anchor, w.sum_y, w.sum_xy, w.sum_yy, w.watch.floor, static_cast<double>(w.watch.run)};
    std::vector<double> u(lap_scratch(p), SENTINEL), out(x.size() - p, SENTINEL);
    const std::size_t taken = k.regression_laps(x.data() + p, x.size() - p, p, SPREAD_TOLERANCE_SQUARES, readout,
                                                fit, state, u.data(), out.data());
    std::vector<double> r = {static_cast<double>(taken)};
    r.insert(r.end(), state, state + 6);
    r.insert(r.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(taken));
    return r;
}

std::vector<double> run_co_moment_laps(const Kernels& k, const std::vector<double>& a, const std::vector<double>& b,
                                       std::size_t p, int readout) {
    AnchoredCoMoments w(p);
    for (std::size_t i = 0; i < p; ++i) w.push(a[i], b[i]);
    double state[11] = {w.anchor_a, w.anchor_b, w.sa, w.sb, w.saa, w.sbb, w.sab, w.watch_a.floor, w.watch_b.floor,
                        static_cast<double>(w.watch_a.run), static_cast<double>(w.watch_b.run)};
    std::vector<double> u(2 * lap_scratch(p), SENTINEL), out(a.size() - p, SENTINEL);
    const std::size_t taken = k.co_moment_laps(a.data() + p, b.data() + p, a.size() - p, p, SPREAD_TOLERANCE_SQUARES,
                                               w.near_share, readout, state, u.data(), out.data());
    std::vector<double> r = {static_cast<double>(taken)};
    r.insert(r.end(), state, state + 11);
    r.insert(r.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(taken));
    return r;
}

const std::size_t LAP_WINDOWS[] = {2, 3, 7, 8, 9, 14, 20, 64, 257, 300};
// The judged range's edges and values between.
const double LAP_SCALES[] = {0x1p-270, 1e-30, 1.0, 1e40, 0x1p270};

}  // namespace

TEST(kernels_lap_windows_sets_agree) {
    std::uint64_t seed = 1;
    for (std::size_t p : LAP_WINDOWS)
        for (double scale : LAP_SCALES)
            for (bool hazards : {false, true}) {
                const std::size_t n = p + 8 * p * (p <= 64 ? 9 : 2) + 5;
                const auto x = lap_column(n, ++seed, scale, hazards);
                auto y = lap_column(n, ++seed, scale, hazards);
                for (std::size_t i = 0; i < n; ++i) y[i] = 0.5 * y[i] - 0.25 * x[i];
                const std::string what = " p=" + std::to_string(p) + " scale=" + show(scale) +
                                         (hazards ? " hazards" : "");
                matches_scalar("moment laps" + what, [&](const Kernels& k) { return run_moment_laps(k, x, p); });
                for (int r = 0; r < 5; ++r)
                    matches_scalar("regression laps " + std::to_string(r) + what,
                                   [&](const Kernels& k) { return run_regression_laps(k, x, p, r); });
                for (int r = 0; r < 3; ++r)
                    matches_scalar("co-moment laps " + std::to_string(r) + what,
                                   [&](const Kernels& k) { return run_co_moment_laps(k, x, y, p, r); });
            }
}

TEST(kernels_lap_windows_take_whole_groups_and_stop_at_hazards) {
    // Clean data: every whole group; a value beyond the judged range or a
    // NaN: the groups before the one holding it.
    const std::size_t p = 20, g = 8 * p;
    for (const Kernels* k : brenzo::testing::runnable_sets()) {
        auto x = lap_column(p + 5 * g + 7, 3, 1.0, false);
        CHECK(run_moment_laps(*k, x, p)[0] == static_cast<double>(5 * g));
        for (double bad : {QNAN, INF, 0x1p281, 0x1p-281}) {
            x[p + 3 * g + 11] = bad;
            CHECK(run_moment_laps(*k, x, p)[0] == static_cast<double>(3 * g));
            CHECK(run_regression_laps(*k, x, p, 0)[0] == static_cast<double>(3 * g));
            CHECK(run_co_moment_laps(*k, x, x, p, 0)[0] == static_cast<double>(3 * g));
        }
        // A run of p equal values makes the guard act: not taken.
        x = lap_column(p + 5 * g + 7, 4, 1.0, false);
        for (std::size_t i = p + g + 3; i < p + g + 3 + p; ++i) x[i] = 7.25;
        CHECK(run_moment_laps(*k, x, p)[0] == static_cast<double>(g));
    }
}

TEST(kernels_co_moment_laps_take_windows_of_two_values) {
    // A quote bouncing between two prices a cent apart, never p alike in a
    // row: every window holds two values, which the kernel recomputes as the
    // step does, so it takes every whole group (the answers against the
    // step's: lap_batch_test.cpp).
    for (std::size_t p : {3, 5, 20}) {
        const std::size_t g = 8 * p, n = p + 4 * g + 3;
        std::vector<double> a(n), b(n);
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = (i % 3 == 0 || i % 7 == 0) ? 20.01 : 20.0;
            b[i] = 5.0 + 0.25 * static_cast<double>(i % 11);
        }
        for (const Kernels* k : brenzo::testing::runnable_sets())
            for (int r = 0; r < 3; ++r) CHECK(run_co_moment_laps(*k, a, b, p, r)[0] == static_cast<double>(4 * g));
    }
}

TEST(kernels_co_moment_laps_take_flat_windows) {
    // A quote holding each price for p + 1 rows, a tick from the last, beside
    // a varying series: a window goes flat inside every lap or two, which the
    // kernel recomputes as the step does, its floor restarting there, so it
    // takes every whole group (the answers against the step's:
    // lap_batch_test.cpp).
    for (std::size_t p : {2, 3, 5, 20}) {
        const std::size_t g = 8 * p, n = p + 4 * g + 3;
        std::vector<double> a(n), b(n);
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = 20.0 + 0.01 * static_cast<double>((i / (p + 1)) % 4);
            b[i] = 5.0 + 0.25 * static_cast<double>(i % 11);
        }
        for (const Kernels* k : brenzo::testing::runnable_sets())
            for (int r = 0; r < 3; ++r) {
                CHECK(run_co_moment_laps(*k, a, b, p, r)[0] == static_cast<double>(4 * g));
                CHECK(run_co_moment_laps(*k, b, a, p, r)[0] == static_cast<double>(4 * g));
            }
    }
}

TEST(kernels_lap_windows_stop_at_the_group_where_a_window_holds_two_values) {
    // A walk with one stretch of p values taking two values: alternating (no
    // value equal to the one before it), or a run of equal values after the
    // walk's last value, ending at every offset within three groups. The
    // kernel takes the groups before the first window of at most two values
    // (counted here value by value), the run of equal values after it too;
    // windows up to 8 values recompute a window of two values themselves and
    // stop only before a window of one.
    for (std::size_t p : {3, 5, 8, 9, 10, 12, 13, 14, 16, 17}) {
        const std::size_t most = p < 9 ? 1 : 2;  // the values of a window that stops the kernel
        const std::size_t g = 8 * p, n = p + 6 * g;
        for (int kind = 0; kind < 2; ++kind)
            for (std::size_t end = p + g; end < p + 4 * g; end += (p % 3) + 1) {
                std::vector<double> x = walk(n, 7 + p);
                const double a = x[end - p], b = a + 0x1p-7 * a;
                for (std::size_t i = end + 1 - p; i <= end; ++i) x[i] = kind == 0 ? ((end - i) % 2 ? a : b) : a;
                std::size_t first = n;
                for (std::size_t e = p - 1; e < n && first == n; ++e) {
                    std::vector<double> seen;
                    for (std::size_t i = e + 1 - p; i <= e; ++i)
                        if (std::find(seen.begin(), seen.end(), x[i]) == seen.end()) seen.push_back(x[i]);
                    if (seen.size() <= most) first = e;
                }
                CHECK(first <= end || (most == 1 && kind == 0));
                const double want = static_cast<double>((first - p) / g * g);
                for (const Kernels* k : brenzo::testing::runnable_sets()) {
                    const double got = run_regression_laps(*k, x, p, 2)[0];
                    if (got != want)
                        CHECK(std::string(k->name) + " p=" + std::to_string(p) + " kind " + std::to_string(kind) +
                                  " end " + std::to_string(end) + ": " + show(got) + " taken, not " + show(want) ==
                              "");
                }
            }
    }
}
