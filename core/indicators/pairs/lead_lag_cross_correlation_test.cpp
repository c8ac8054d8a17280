// Lead-lag search and the refused history sizes.
#include "core/indicators/pairs/lead_lag_cross_correlation.hpp"

#include <cmath>
#include <cstdint>
#include <new>

#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(lead_lag_finds_the_delay) {
    LeadLagCrossCorrelation c = LeadLagCrossCorrelation::create(10, 4).value();
    LeadLagCrossCorrelation neg = LeadLagCrossCorrelation::create(10, 4).value();
    LeadLagCrossCorrelation flat = LeadLagCrossCorrelation::create(10, 4).value();
    std::vector<double> a;
    std::optional<LeadLagCrossCorrelation::Answer> v, w, f;
    // Forty pairs outrun the 10 + 2 * 4 = 18 that fill a history, so the last answers exist and
    // rest on t = 22 to 39.
    for (int t = 0; t < 40; ++t) {
        a.push_back(std::sin(0.7 * t) + 0.4 * std::cos(1.9 * t));
        // The zeros of the first three rows have left the history by the end, so the delay is
        // exact there.
        const double b = t >= 3 ? a[t - 3] : 0.0;  // b follows a three steps late
        v = c.update(a[t], b);
        w = neg.update(a[t], -a[t]);
        f = flat.update(2.0, a[t]);
    }
    CHECK(std::get<0>(*v) == 3 && std::fabs(std::get<1>(*v) - 1.0) <= 1e-12);
    // b = -a gives r = -1 at shift 0: the shift is picked by |r|, but the answer keeps its sign.
    CHECK(std::get<0>(*w) == 0 && std::fabs(std::get<1>(*w) + 1.0) <= 1e-12);
    // A constant a ties every shift at zero, so the first one tried, 0, stays.
    CHECK(std::get<0>(*f) == 0 && same_bits(std::get<1>(*f), 0.0));
}

TEST(lead_lag_refusals) {
    CHECK(LeadLagCrossCorrelation::create(1, 0).error() ==
          CoreError::invalid_period("lead-lag cross-correlation needs window >= 2"));
    CHECK(LeadLagCrossCorrelation::create(20, 0).error() ==
          CoreError::invalid_period("lead-lag cross-correlation needs max_lag >= 1"));
    // Doubling gives SIZE_MAX - 1, and adding 20 would wrap to 18, a small length that looks
    // valid.
    CHECK(LeadLagCrossCorrelation::create(20, SIZE_MAX / 2).error() ==
          CoreError::invalid_period("lead-lag cross-correlation history window + 2*max_lag is too large"));
    // Here 2^59 + 20 still fits a 64-bit size_t, so the period limit refuses it instead.
    CHECK(LeadLagCrossCorrelation::create(20, std::size_t{1} << 58).error() ==
          CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    LeadLagCrossCorrelation c = LeadLagCrossCorrelation::create(2, 1).value();
    CHECK(c.warmup_period() == 4);
}
