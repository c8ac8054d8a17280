// The rolling Engle-Granger test: exact fits, units, and refused sizes.
#include "core/indicators/pairs/cointegration.hpp"

#include <cmath>
#include <cstdint>
#include <new>

#include "pair_test_data.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {
std::optional<std::array<double, 3>> run(Cointegration& c, const PairSeries& s) {
    std::optional<std::array<double, 3>> last;
    for (std::size_t i = 0; i < s.a.size(); ++i) last = c.update(s.a[i], s.b[i]);
    return last;
}
}  // namespace

TEST(cointegration_windows_and_refusals) {
    const char* rule = "cointegration needs period >= 2*adf_lags + 4";
    CHECK(Cointegration::create(5, 1).error() == CoreError::invalid_period(rule));
    CHECK(Cointegration::create(0, 0).error() == CoreError::invalid_period(rule));
    CHECK(Cointegration::create(SIZE_MAX, SIZE_MAX / 2).error() == CoreError::invalid_period(rule));
    // A regression too large to size is refused before anything is reserved.
    CHECK(Cointegration::create(SIZE_MAX, std::size_t{1} << 32).error() ==
          CoreError::invalid_period("cointegration regression size (adf_lags + 1)^2 is too large"));
    CHECK(Cointegration::create(std::size_t{1} << 60, 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    // The smallest windows answer on their period-th pair.
    Cointegration c = Cointegration::create(4, 0).value();
    CHECK(!c.update(1, 2) && !c.update(2, 3) && !c.update(4, 3));
    CHECK(c.update(3, 5).has_value() && c.is_ready());
    Cointegration d = Cointegration::create(6, 1).value();
    const PairSeries s = cointegrated_pair(6, 1.0);
    CHECK(run(d, s).has_value());
}

TEST(cointegration_exact_fit_and_flat_benchmark) {
    // a = 2 b + 1 exactly: the residuals are rounding and adf_stat is 0.
    for (double scale : {1.0, 1e-6, 1e6}) {
        Cointegration c = Cointegration::create(30, 1).value();
        std::optional<std::array<double, 3>> v;
        for (int t = 0; t < 40; ++t) {
            const double b = (1.0 + 99.0 * (0.5 + 0.5 * std::sin(1.1 * t))) * scale;
            v = c.update(2.0 * b + scale, b);
        }
        CHECK(std::fabs((*v)[0] - 2.0) <= 1e-9);
        CHECK_BITS((*v)[2], 0.0);
    }
    // A flat b: no hedge, the spread is a minus the window mean of a.
    Cointegration f = Cointegration::create(4, 0).value();
    std::optional<std::array<double, 3>> v;
    for (double a : {1.0, 2.0, 4.0, 9.0}) v = f.update(a, 3.0);
    CHECK_BITS((*v)[0], 0.0);
    CHECK_BITS((*v)[1], 5.0);
}

TEST(cointegration_statistic_does_not_depend_on_units) {
    // Prices in units of 1e-7 give a Dickey-Fuller matrix far below 1e-12;
    // the statistic is that of the same prices in units of 1.
    Cointegration unit = Cointegration::create(30, 1).value();
    const auto ref = *run(unit, cointegrated_pair(60, 1.0));
    CHECK(ref[2] < -1.0);
    for (double scale : {1e-7, 1e7}) {
        Cointegration c = Cointegration::create(30, 1).value();
        const auto v = *run(c, cointegrated_pair(60, scale));
        CHECK(close_rel(v[0], ref[0], 1e-9));
        CHECK(close_rel(v[1], ref[1] * scale, 1e-7));
        CHECK(close_rel(v[2], ref[2], 1e-7));
    }
}
