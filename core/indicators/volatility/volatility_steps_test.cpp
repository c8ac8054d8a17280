#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "check.hpp"
#include "core/indicators/volatility/parkinson_volatility.hpp"
#include "core/indicators/volatility/realized_volatility.hpp"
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

namespace {
// A walk near 100, a burst from step 40 on, then the walk again.
std::vector<double> burst_walk(const std::vector<double>& burst, std::size_t after) {
    std::vector<double> xs;
    for (int i = 0; i < 40; ++i) xs.push_back(100.0 + std::sin(0.7 * i) * 3.0);
    xs.insert(xs.end(), burst.begin(), burst.end());
    for (std::size_t i = 0; i < after; ++i) xs.push_back(101.0 + std::cos(1.1 * static_cast<double>(i)) * 2.0);
    return xs;
}
const std::vector<double> BURSTS[] = {{1e308, 1e308, 1e308}, {-1e308, -1e308, -1e308}, {1.7e308}};
}  // namespace

TEST(ulcer_index_sums_again_where_an_overflowing_burst_leaves) {
    // Once the burst is out of every window the answer reads (the drawdowns
    // of the last p values, each from the maximum of the p values ending at
    // it), the answer is the plain root mean square of those drawdowns.
    for (const std::size_t p : {std::size_t{3}, std::size_t{14}}) {
        for (const std::vector<double>& burst : BURSTS) {
            const std::vector<double> xs = burst_walk(burst, 4 * p + 5);
            const std::size_t last = 40 + burst.size() - 1;
            UlcerIndex u = UlcerIndex::create(p).value();
            for (std::size_t k = 0; k < xs.size(); ++k) {
                const std::optional<double> v = u.update(xs[k]);
                if (k < last + 2 * p - 1) continue;
                long double sq = 0;
                for (std::size_t j = k + 1 - p; j <= k; ++j) {
                    long double m = xs[j];
                    for (std::size_t i = j + 1 - p; i <= j; ++i) m = xs[i] > m ? xs[i] : m;
                    const long double d = (xs[j] - m) * 100 / m;
                    sq += d * d;
                }
                const double want = static_cast<double>(std::sqrt(sq / p));
                CHECK(v && std::fabs(*v - want) <= 1e-9 * want);
            }
        }
    }
}

TEST(realized_volatility_sums_again_where_an_overflowing_burst_leaves) {
    // Once the return out of the last huge price has left the window, the
    // answer is the root of the plain sum of the window's squared returns.
    for (const std::size_t p : {std::size_t{2}, std::size_t{9}}) {
        for (const std::vector<double>& burst : BURSTS) {
            if (burst[0] < 0.0) continue;  // not a price
            const std::vector<double> xs = burst_walk(burst, 3 * p + 5);
            const std::size_t last = 40 + burst.size() - 1;
            RealizedVolatility r = RealizedVolatility::create(p).value();
            for (std::size_t k = 0; k < xs.size(); ++k) {
                const std::optional<double> v = r.update(xs[k]);
                if (k < last + p + 1) continue;
                long double s = 0;
                for (std::size_t j = k + 1 - p; j <= k; ++j) {
                    const long double q = std::log(static_cast<long double>(xs[j]) / xs[j - 1]);
                    s += q * q;
                }
                const double want = static_cast<double>(std::sqrt(s));
                CHECK(v && std::fabs(*v - want) <= 1e-9 * want);
            }
        }
    }
}
