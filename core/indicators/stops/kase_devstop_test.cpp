/*
 * Holds the stop to bars small enough to work by hand, then to an independent calculation. Flat
 * bars show that a close on the stop is no crossing, and a lower close then flips the side. Random
 * bars compare distance() with a deviation summed afresh from the last seven ranges. The final
 * test fixes which bad argument create reports first.
 */
#include "core/indicators/stops/kase_devstop.hpp"

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
Candle bar(double h, double l, double c) { return Candle{c, h, l, c, 0.0, 0}; }
}  // namespace

TEST(kase_identical_bars_hold_the_stop_at_the_low) {
    KaseDevStop s = KaseDevStop::create(3, 1.0).value();
    for (int i = 0; i < 3; ++i) CHECK(!s.update(bar(12, 10, 11)));
    for (int i = 0; i < 5; ++i) {
        const auto v = s.update(bar(12, 10, 11));
        CHECK(v.has_value());
        CHECK((*v) == (std::array<double, 2>{10.0, 1.0}));  // 12 - (2 + 0)
    }
    // A close on the stop does not flip; one below flips at low + J.
    CHECK((*s.update(bar(12, 10, 10))) == (std::array<double, 2>{10.0, 1.0}));
    // The highest high is still 12, so the long candidate is about 9.09 and the stop holds at 10;
    // the close of 9.5 crosses it, and the short stop starts at about 9 + 2.91 = 11.91.
    const auto f = s.update(bar(11, 9, 9.5));
    // Ranges 2, 2, 3 (12 - 9): J = 7/3 + sample sd.
    const double mean = 7.0 / 3.0;
    const double sd = std::sqrt(((2 - mean) * (2 - mean) * 2 + (3 - mean) * (3 - mean)) / 2.0);
    CHECK_EQ((*f)[1], -1.0);
    CHECK(std::fabs((*f)[0] - (9.0 + mean + sd)) < 1e-12);
}

TEST(kase_distance_matches_a_plain_sample_deviation) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    KaseDevStop s = KaseDevStop::create(7, 1.5).value();
    std::vector<double> ranges;
    double ph = 0, pl = 0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 100 + 10 * std::sin(i * 0.1);
        const double h = mid + u(rng), l = mid - u(rng);
        s.update(bar(h, l, mid));
        // The first bar has no predecessor, so it yields no range.
        if (i > 0) ranges.push_back(std::max(h, ph) - std::min(l, pl));
        ph = h;
        pl = l;
        if (ranges.size() < 7) continue;
        double m = 0;
        for (std::size_t k = ranges.size() - 7; k < ranges.size(); ++k) m += ranges[k];
        m /= 7;
        double q = 0;
        for (std::size_t k = ranges.size() - 7; k < ranges.size(); ++k) q += (ranges[k] - m) * (ranges[k] - m);
        const double want = m + 1.5 * std::sqrt(q / 6);
        CHECK(std::fabs(s.distance() - want) < 1e-10);
    }
}

TEST(kase_period_below_two_is_refused_before_dev) {
    // A dev of 0 is invalid too, so the error kind shows that the period is judged first.
    for (std::size_t p : {0u, 1u}) {
        Result<KaseDevStop> r = KaseDevStop::create(p, 0.0);
        CHECK(!r && r.error().kind == ErrorKind::InvalidPeriod);
    }
    Result<KaseDevStop> r = KaseDevStop::create(2, 0.0);
    CHECK(!r && r.error().kind == ErrorKind::NonPositiveMultiplier);
}
