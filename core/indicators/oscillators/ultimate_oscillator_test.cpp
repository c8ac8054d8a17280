#include "core/indicators/oscillators/ultimate_oscillator.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "check.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;

TEST(ultimate_oscillator_refuses_a_wrapping_ring) {
    auto r = UltimateOscillator::create(1, SIZE_MAX, 1);
    CHECK(!r.ok());
    CHECK(r.error().kind == ErrorKind::InvalidPeriod);
    CHECK(!UltimateOscillator::create(0, SIZE_MAX, 1).ok());
    CHECK(UltimateOscillator::create(0, SIZE_MAX, 1).error().kind == ErrorKind::PeriodZero);
}

TEST(ultimate_oscillator_unordered_windows) {
    // Windows 3, 1, 2: the ratios of each window, weighted 4:2:1.
    auto u = UltimateOscillator::create(3, 1, 2).value();
    const double bars[][3] = {{10, 8, 9}, {11, 9, 10}, {12, 9, 11}, {11, 7, 8}};
    std::optional<double> last;
    for (const auto& b : bars) last = u.update(Candle{b[2], b[0], b[1], b[2], 0.0, 0});
    CHECK(last.has_value());
    // pairs: bar2 (bp 1, tr 2), bar3 (bp 2, tr 3), bar4 (bp 1, tr 4)
    const double s = ((1.0 + 2.0) + 1.0) / ((2.0 + 3.0) + 4.0) * 4.0;
    const double m = (1.0 / 4.0) * 2.0;
    const double l = (2.0 + 1.0) / (3.0 + 4.0);
    CHECK_BITS(*last, (((m + s) + l) * 100.0) / 7.0);
}

// The check's quick test keeps a sum only where checked_sum surely keeps its
// bits: within 2^-31 of the window's sum (checked_sum keeps 2^-30 of the
// window's magnitude, the sum itself here: no term is negative), or a window
// of zeros; a sum or window sum not finite, or too small for the margin, is
// left to the exact check.
TEST(ultimate_oscillator_quick_check_keeps_only_sure_sums) {
    const double e = 10.0;
    const struct {
        double s, e;
        bool kept;
    } cases[] = {
        {e, e, true},
        {e * (1.0 + 0x1p-32), e, true},
        {e * (1.0 - 0x1p-31), e, true},
        {e * (1.0 + 0x1p-30), e, false},
        {e * (1.0 - 0x1p-29), e, false},
        {5.0, 0.0, true},
        {-0.0, 0.0, true},
        {e, INFINITY, false},
        {INFINITY, e, false},
        {e, NAN, false},
        {NAN, e, false},
        {0x1p-970, 0x1p-970, false},
        {0x1p-950, 0x1p-950, true},
        {DBL_MAX, DBL_MAX, true},
    };
    for (const auto& c : cases) CHECK(UltimateOscillator::sum_kept(c.s, c.e) == c.kept);
    // Each checked_sum of those it keeps gives the sum's own bits back.
    for (const auto& c : cases)
        if (c.kept) CHECK_BITS(checked_sum(c.s, 1, [&](std::size_t) { return c.e; }), c.s);
}

// The update road's check every 16 laps of the longest window: on a crash
// (each bar 0.9 of the one before) the running sums keep the rounding of the
// larger bars, and the check takes the windows' sums; the answers then are
// those of the windows summed afresh, oldest first, within rounding.
TEST(ultimate_oscillator_update_check_takes_the_windows_sums) {
    for (const std::size_t w : {std::size_t(1), std::size_t(5), std::size_t(28)}) {
        auto u = UltimateOscillator::create(w, w, w).value();
        std::vector<PressurePair> pairs;
        double prev = 0.0, last = 0.0;
        const std::size_t rows = 16 * w + 1;
        for (std::size_t i = 0; i <= rows; ++i) {
            const double level = 1e8 * std::pow(0.9, static_cast<double>(i) * 200.0 / static_cast<double>(rows));
            const double c = level * (1.0 + 0.001 * std::sin(static_cast<double>(i)));
            const double h = level * 1.003, l = level * 0.997;
            const auto v = u.update(Candle{c, h, l, c, 0.0, 0});
            if (i > 0) pairs.push_back(UltimateOscillator::pressure(h, l, c, prev));
            prev = c;
            if (v) last = *v;
        }
        // The window's sums afresh at the last row, after the check.
        double b = -0.0, t = -0.0;
        for (std::size_t j = pairs.size() - w; j < pairs.size(); ++j) b = b + pairs[j].bp, t = t + pairs[j].tr;
        const double want = ((((b / t) * 2.0 + (b / t) * 4.0) + b / t) * 100.0) / 7.0;
        CHECK(std::fabs(last - want) <= 1e-9 * want);
    }
}

// After a burst whose range sums pass the largest double (three one-price
// bars at 1e308, whose ranges in and out are 1e308 each; or one at 1.7e308),
// every row whose longest window no longer holds a pair of the burst answers
// the oscillator of its windows summed afresh, on the step and through the
// batch (whose kernel leaves the rows near the burst to the step).
TEST(ultimate_oscillator_counts_an_overflow_burst_no_more_once_it_has_left) {
    const std::size_t rows = 160, at = 60;
    const struct {
        std::size_t s, m, l;
    } windows[] = {{7, 14, 28}, {30, 2, 9}};
    const std::vector<std::vector<double>> bursts = {{1e308, 1e308, 1e308}, {1.7e308}};
    for (const auto& w : windows) {
        for (const auto& burst : bursts) {
            const brenzo::testing::Hlc bars = brenzo::testing::burst_bars(rows, at, burst);
            const std::vector<double>& h = bars.h;
            const std::vector<double>& l = bars.l;
            const std::vector<double>& c = bars.c;
            // The textbook oscillator at row i: buying pressure and true
            // range against the close before, each window's sums in order.
            auto want = [&](std::size_t i) {
                auto avg = [&](std::size_t n) {
                    double b = 0.0, t = 0.0;
                    for (std::size_t j = i + 1 - n; j <= i; ++j) {
                        const double lo = std::fmin(l[j], c[j - 1]), hi = std::fmax(h[j], c[j - 1]);
                        b += c[j] - lo;
                        t += hi - lo;
                    }
                    return b / t;
                };
                return 100.0 * (4.0 * avg(w.s) + 2.0 * avg(w.m) + avg(w.l)) / 7.0;
            };
            auto step = UltimateOscillator::create(w.s, w.m, w.l).value();
            std::vector<std::optional<double>> ups;
            for (std::size_t i = 0; i < rows; ++i) ups.push_back(step.update(Candle{c[i], h[i], l[i], c[i], 0.0, 0}));
            auto whole = UltimateOscillator::create(w.s, w.m, w.l).value();
            std::vector<double> out(rows);
            const std::array<std::span<const double>, 3> cols{std::span<const double>(h), std::span<const double>(l),
                                                              std::span<const double>(c)};
            CHECK(!whole.batch(cols, out.data(), out.size()));
            const std::size_t longest = std::max({w.s, w.m, w.l});
            for (std::size_t i = at + burst.size() + longest; i < rows; ++i) {
                const double v = want(i);
                CHECK(ups[i].has_value() && std::fabs(*ups[i] - v) <= 1e-9 * v);
                CHECK(std::fabs(out[i] - v) <= 1e-9 * v);
            }
        }
    }
}
