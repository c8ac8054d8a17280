#include "core/indicators/derivatives/funding_rate_mean.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "check.hpp"
#include "core/indicators/derivatives/funding_rate_z_score.hpp"

using namespace brenzo::core;

TEST(funding_rate_mean_values) {
    auto m = FundingRateMean::create(3).value();
    CHECK(!m.update(1.0).value());
    CHECK(!m.update(2.0).value());
    CHECK(!m.update(std::numeric_limits<double>::quiet_NaN()).ok());
    CHECK(!m.is_ready());
    CHECK_BITS(*m.update(3.0).value(), 2.0);
    CHECK_BITS(*m.update(4.0).value(), 3.0);
    m.reset();
    CHECK(!m.is_ready());
    CHECK(!m.update(1.0).value());
    CHECK(FundingRateMean::create(0).error() == CoreError::period_zero());
    CHECK(FundingRateMean::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}

// The sum is rebuilt from the window's own values: a rate that has left
// cannot cancel the one that entered.
TEST(funding_rate_mean_rebuilds_from_the_window) {
    auto one = FundingRateMean::create(1).value();
    CHECK_BITS(*one.update(1e20).value(), 1e20);
    CHECK_BITS(*one.update(1.0).value(), 1.0);
    auto three = FundingRateMean::create(3).value();
    for (double x : {1e20, -1e20, 3.0, 1.0, 2.0}) three.update(x);
    // The rebuild on the sixth rate covers exactly 1, 2 and 6.
    CHECK_BITS(*three.update(6.0).value(), 3.0);
}

TEST(funding_rate_z_score_values) {
    auto z = FundingRateZScore::create(3).value();
    CHECK(!z.update(1.0).value());
    CHECK(!z.update(2.0).value());
    const double a = *z.update(3.0).value();
    CHECK(std::fabs(a - std::sqrt(1.5)) < 1e-12);
    CHECK(std::fabs(*z.update(4.0).value() - std::sqrt(1.5)) < 1e-12);
    CHECK(std::fabs(*z.update(1.0).value() - -1.336306) < 1e-6);
    auto flat = FundingRateZScore::create(3).value();
    for (int i = 0; i < 2; ++i) flat.update(0.0001);
    CHECK_BITS(*flat.update(0.0001).value(), 0.0);
    CHECK(std::fabs(*flat.update(0.0002).value() - std::sqrt(2.0)) < 1e-9);
    auto one = FundingRateZScore::create(1).value();
    for (double x : {1.0, -5.0, 3.0}) CHECK_BITS(*one.update(x).value(), 0.0);
    auto four = FundingRateZScore::create(4).value();
    for (double x : {1.0, 2.0, 3.0}) CHECK(!four.update(x).value());
    for (double x : {4.0, 5.0, 6.0}) CHECK(std::fabs(*four.update(x).value() - 3.0 / std::sqrt(5.0)) < 1e-12);
}

// Three rates of 1e308 carry the sum past the largest double; on the push
// that lets the last of them go the window is summed again, so the mean is
// that of the rates after them, (4 + 5 + 6) / 3, and so on.
TEST(funding_rate_mean_after_an_overflow_burst) {
    for (double big : {1e308, -1e308}) {
        auto m = FundingRateMean::create(3).value();
        for (double x : {1.0, 2.0, big, big, big, 4.0, 5.0}) m.update(x);
        CHECK_BITS(*m.update(6.0).value(), 5.0);
        CHECK_BITS(*m.update(7.0).value(), 6.0);
    }
    // A rate of 1.7e308 alone takes no sum past the largest double.
    auto one = FundingRateMean::create(2).value();
    for (double x : {1.0, 1.7e308, 2.0}) one.update(x);
    CHECK_BITS(*one.update(4.0).value(), 3.0);
}

// Three rates of 1e308 while the first window fills: once the last of them
// has left, each z-score is that of the window's own rates (a plain
// long-double mean and population deviation).
TEST(funding_rate_z_score_heals_a_burst_in_its_first_window) {
    const std::size_t w = 12, k = 3, n = 80;
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = 1e-4 * (static_cast<double>((i * 37) % 17) - 8.0);
    for (std::size_t j = k; j < k + 3; ++j) x[j] = 1e308;
    auto z = FundingRateZScore::create(w).value();
    for (std::size_t t = 0; t < n; ++t) {
        const std::optional<double> got = z.update(x[t]).value();
        if (t < k + 3 + w - 1) continue;
        long double mean = 0.0L, var = 0.0L;
        for (std::size_t j = t + 1 - w; j <= t; ++j) mean += x[j];
        mean /= w;
        for (std::size_t j = t + 1 - w; j <= t; ++j) var += (x[j] - mean) * (x[j] - mean);
        const long double want = (x[t] - mean) / std::sqrt(var / w);
        CHECK(got && std::fabs(*got - want) <= 1e-9L * (1.0L + std::fabs(want)));
    }
}
