/*
 * Runs one random walk through the Chande-Kroll, chandelier and Donchian stops and compares each
 * bar with extremes found by full scans and a separately kept average true range. A second test
 * passes several bad arguments at once to pin down which one create reports.
 */
#include "core/indicators/stops/chande_kroll_stop.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/indicators/stops/chandelier_exit.hpp"
#include "core/indicators/stops/donchian_stop.hpp"

using namespace brenzo::core;

TEST(chande_kroll_and_chandelier_match_plain_scans) {
    std::mt19937_64 rng(9);
    std::normal_distribution<double> g(0.0, 1.0);
    const std::size_t p = 5, q = 3;
    const double m = 1.5;
    ChandeKrollStop ck = ChandeKrollStop::create(p, m, q).value();
    ChandelierExit ce = ChandelierExit::create(p, m).value();
    DonchianStop ds = DonchianStop::create(p).value();
    std::vector<double> h, l, fh, fl;
    // Negative zero is the exact additive identity, so the first sum keeps even the sign of its
    // term.
    double x = 100, atr = 0, seed = -0.0, pc = 0;
    for (std::size_t i = 0; i < 300; ++i) {
        x += g(rng);
        h.push_back(x + std::fabs(g(rng)));
        l.push_back(x - std::fabs(g(rng)));
        const double tr = i == 0 ? h[i] - l[i]
                                 : std::max({h[i] - l[i], std::fabs(h[i] - pc), std::fabs(l[i] - pc)});
        pc = x;
        if (i < p) seed = tr + seed;
        if (i + 1 == p) atr = seed / p;
        // From bar index 5 on this is (4 * atr + tr) * 0.2, with the fma rounding once. The checks
        // compare exactly, so regrouping the arithmetic could fail them.
        if (i >= p) atr = std::fma(atr, p - 1.0, tr) * (1.0 / p);
        const Candle c{x, h[i], l[i], x, 0.0, 0};
        const auto a = ck.update(c);
        const auto b = ce.update(c);
        const auto d = ds.update(c);
        if (i + 1 < p) {
            CHECK(!a && !b && !d);
            continue;
        }
        const double hh = *std::max_element(h.end() - p, h.end());
        const double ll = *std::min_element(l.end() - p, l.end());
        CHECK(b && (*b)[0] == hh - atr * m && (*b)[1] == ll + atr * m);
        CHECK(d && (*d)[0] == ll && (*d)[1] == hh);
        fh.push_back(hh - atr * m);
        fl.push_back(ll + atr * m);
        // The first stops begin at index 4, so the third, and the first full answer, comes at
        // index 6: bar 7 = 5 + 3 - 1.
        if (fh.size() < q) {
            CHECK(!a);
            continue;
        }
        CHECK(i + 1 >= ck.warmup_period());
        CHECK(a && (*a)[0] == *std::min_element(fl.end() - q, fl.end()) &&
              (*a)[1] == *std::max_element(fh.end() - q, fh.end()));
    }
}

TEST(chande_kroll_checks_the_stop_window_before_the_atr_window) {
    // The zero ATR period is also wrong, so InvalidPeriod proves the stop window was tested first.
    Result<ChandeKrollStop> r = ChandeKrollStop::create(0, 1.0, MAX_PERIOD + 1);
    CHECK(!r && r.error().kind == ErrorKind::InvalidPeriod);
    r = ChandeKrollStop::create(0, 1.0, 9);
    CHECK(!r && r.error().kind == ErrorKind::PeriodZero);
    // All three arguments are bad here; the multiplier's error wins.
    r = ChandeKrollStop::create(0, 0.0, 0);
    CHECK(!r && r.error().kind == ErrorKind::NonPositiveMultiplier);
}
