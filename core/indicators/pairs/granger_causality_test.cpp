// Granger causality: collinear windows, units, and refused sizes.
#include "core/indicators/pairs/granger_causality.hpp"

#include <cmath>
#include <new>

#include "pair_test_data.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {
// a follows b one step late, plus a wobble of its own.
std::optional<double> led(std::size_t period, std::size_t lag, double scale) {
    GrangerCausality g = GrangerCausality::create(period, lag).value();
    std::optional<double> v;
    double prev_b = 0.0;
    for (int t = 0; t < 80; ++t) {
        const double b = std::sin(0.8 * t) + 0.5 * std::cos(1.9 * t);
        const double a = 0.8 * prev_b + 0.3 * std::sin(2.7 * t + 1.0);
        v = g.update(a * scale, b * scale);
        prev_b = b;
    }
    return v;
}
}  // namespace

TEST(granger_refusals) {
    CHECK(GrangerCausality::create(4, 1).error() ==
          CoreError::invalid_period("granger causality needs period >= 3*lag + 2"));
    CHECK(GrangerCausality::create(0, 0).error() == CoreError::invalid_period("granger causality needs lag >= 1"));
    CHECK(GrangerCausality::create(SIZE_MAX, MAX_PERIOD + 1).error() ==
          CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(GrangerCausality::create(std::size_t{1} << 60, 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    GrangerCausality g = GrangerCausality::create(5, 1).value();
    CHECK_ANSWERS(feed_pairs(g, {{1, 2}, {3, 1}, {2, 4}, {5, 3}}), none, none, none, none);
    CHECK(g.update(4, 6).has_value());
}

TEST(granger_collinear_windows_answer_zero_in_any_units) {
    // a constant: its lags repeat the constant column. b constant: its lags
    // do. a = 2 b + 1: a's lags are b's lags and the constant. Each singular
    // whatever the units (in units of 1e5, rounding leaves pivots far above
    // 1e-12).
    for (double scale : {1.0, 1e-7, 1e5}) {
        GrangerCausality ca = GrangerCausality::create(12, 2).value();
        GrangerCausality cb = GrangerCausality::create(12, 2).value();
        GrangerCausality ab = GrangerCausality::create(12, 2).value();
        std::optional<double> va, vb, vab;
        for (int t = 0; t < 15; ++t) {
            const double w = (1.37 + std::sin(1.3 * t)) * scale;
            va = ca.update(1.2345 * scale, w);
            vb = cb.update(w, 0.987 * scale);
            vab = ab.update(2.0 * w + scale, w);
        }
        CHECK_BITS(*va, 0.0);
        CHECK_BITS(*vb, 0.0);
        CHECK_BITS(*vab, 0.0);
    }
}

TEST(granger_statistic_does_not_depend_on_units) {
    const double ref = *led(40, 1, 1.0);
    CHECK(ref > 10.0);
    for (double scale : {1e-7, 1e7}) CHECK(close_rel(*led(40, 1, scale), ref, 1e-6));
    const double two = *led(40, 2, 1.0);
    CHECK(close_rel(*led(40, 2, 1e-7), two, 1e-6));
}
