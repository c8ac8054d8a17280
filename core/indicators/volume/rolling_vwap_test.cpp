#include "core/indicators/volume/rolling_vwap.hpp"

#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

static Candle bar(double price, double v) { return Candle{price, price, price, price, v, 0}; }

TEST(rolling_vwap_window_values_and_refusals) {
    CHECK(RollingVwap::create(0).error() == CoreError::period_zero());
    CHECK(RollingVwap::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(RollingVwap::create(MAX_PERIOD).ok());
    RollingVwap r = RollingVwap::create(3).value();
    std::vector<std::optional<double>> out;
    const double prices[] = {10, 20, 30, 40, 50, 60};
    const double volumes[] = {1, 2, 4, 0, 0, 0};
    for (int i = 0; i < 6; ++i) out.push_back(r.update(bar(prices[i], volumes[i])));
    CHECK(!out[0] && !out[1]);
    CHECK(*out[2] == 170.0 / 7.0);
    CHECK(*out[3] == 160.0 / 6.0 && *out[4] == 30.0);
    CHECK(!out[5] && !r.is_ready() && r.warmup_period() == 3);
}

TEST(rolling_vwap_zero_volume_window_is_decided_by_the_window) {
    // The rebuild at update 6 sums 0.1 + 0.2 + 0; subtracting 0.1 and 0.2 as
    // they leave keeps a remainder, so at update 8 the running volume sum of
    // a window of zeros is not 0.
    CHECK(((0.1 + 0.2) - 0.1) - 0.2 != 0.0);
    RollingVwap r = RollingVwap::create(3).value();
    const double volumes[] = {1, 1, 1, 0.1, 0.2, 0, 0, 0};
    std::optional<double> last;
    for (double v : volumes) last = r.update(bar(10, v));
    CHECK(!last && !r.is_ready());
    CHECK(*r.update(bar(10, 2)) == 10.0);
    // Answers and readiness agree on every bar of a long irregular run.
    RollingVwap s = RollingVwap::create(3).value();
    for (int i = 0; i < 200; ++i) {
        const double v = i % 7 < 3 ? 0.0 : 0.1 * (i % 5);
        const std::optional<double> x = s.update(bar(1.0 + i, v));
        CHECK(x.has_value() == s.is_ready());
    }
}

TEST(rolling_vwap_period_one_answers_each_bar) {
    RollingVwap r = RollingVwap::create(1).value();
    CHECK(*r.update(bar(3, 2)) == 3.0);
    CHECK(!r.update(bar(4, 0)));
    CHECK(*r.update(Candle{12, 12, 9, 12, 3, 0}) == 11.0);
}
