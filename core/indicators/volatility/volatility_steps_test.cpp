#include <cmath>
#include <limits>
#include <optional>

#include "check.hpp"
#include "core/indicators/volatility/parkinson_volatility.hpp"
#include "core/indicators/volatility/ulcer_index.hpp"
#include "core/indicators/volatility/yang_zhang_volatility.hpp"

using namespace brenzo::core;

TEST(monotonic_deque_keeps_the_window_maximum) {
    MonotonicDeque d(4);
    const double xs[] = {3.0, 1.0, 2.0, 2.0, 0.5, 0.25, 0.1};
    const double want[] = {3.0, 3.0, 3.0, 2.0, 2.0, 2.0, 0.5};  // window of 3
    for (std::size_t i = 0; i < 7; ++i) {
        const std::size_t t = i + 1;
        d.push(t, xs[i], t < 2 ? 0 : t - 2);
        CHECK_EQ(d.front_value(), want[i]);
    }
}

TEST(range_window_sums_again_once_a_non_finite_term_leaves) {
    ParkinsonVolatility p = ParkinsonVolatility::create(3, 1).value();
    CHECK(!p.step(2.0, 1.0));
    CHECK(!p.step(2.0, 0.0));  // infinite term
    CHECK(*p.step(2.0, 1.0) == std::numeric_limits<double>::infinity());
    CHECK(*p.step(3.0, 2.0) == std::numeric_limits<double>::infinity());
    const std::optional<double> v = p.step(4.0, 3.0);  // the infinite term has left
    const double a = std::log(2.0), b = std::log(1.5), c = std::log(4.0 / 3.0);
    CHECK(v && std::fabs(*v - std::sqrt((a * a + b * b + c * c) * 0.3606737602222412 / 3.0) * 100.0) < 1e-12);
}

TEST(yang_zhang_term_sum_recovers) {
    YangZhangVolatility y = YangZhangVolatility::create(2, 1).value();
    y.update(Candle{2, 3, 1, 2, 0, 0});
    y.update(Candle{2, 3, 0, 2, 0, 0});  // infinite Rogers-Satchell term
    y.update(Candle{2, 3, 1, 2, 0, 0});
    y.update(Candle{2, 3, 1, 2, 0, 0});
    CHECK(std::isfinite(y.term_sum));
    const double t = std::log(1.5) * std::log(1.5) + std::log(0.5) * std::log(0.5);
    CHECK(std::fabs(y.term_sum - 2.0 * t) < 1e-15);
}

TEST(ulcer_sum_below_zero_reads_as_zero) {
    UlcerIndex u = UlcerIndex::create(2).value();
    u.update(1.0);
    u.update(1.0);
    u.update(1.0);  // two zero drawdowns held
    u.sum = -1e-13;  // what rounding of a plain running sum can leave
    u.appends = 0;
    const std::optional<double> v = u.update(2.0);  // rising: another zero drawdown
    CHECK(v && *v == 0.0);
}
