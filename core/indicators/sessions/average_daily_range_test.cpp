#include "core/indicators/sessions/average_daily_range.hpp"

#include <cmath>
#include <limits>

#include "check.hpp"

using namespace brenzo::core;

namespace {

constexpr std::int64_t DAY = 86'400'000;

Candle bar(std::int64_t day, double h, double l) { return Candle{l, h, l, l, 0.0, day * DAY + 3'600'000}; }

// One candle per day with these ranges; the answers of each candle.
std::vector<std::optional<double>> run(AverageDailyRange& a, std::initializer_list<double> ranges) {
    std::vector<std::optional<double>> out;
    std::int64_t day = 0;
    for (double r : ranges) out.push_back(a.update(bar(day++, 100.0 + r, 100.0)));
    return out;
}

}  // namespace

TEST(average_daily_range_means_completed_days) {
    AverageDailyRange a = AverageDailyRange::create(2, 0).value();
    // It counts the completed days of a full window, not candles.
    CHECK(a.warmup_period() == 2);
    CHECK(AverageDailyRange::create(5, 0).value().warmup_period() == 5);
    // Two candles on day 0 (range 4 overall), then days of ranges 3, 6 and 0.
    CHECK(!a.update(bar(0, 103, 100)) && !a.update(bar(0, 104, 101)) && !a.is_ready());
    CHECK(a.update(bar(1, 12, 10)) == 4.0 && a.is_ready());
    CHECK(a.update(bar(1, 13, 10)) == 4.0);  // a new extreme of the day in progress changes nothing
    CHECK(a.update(bar(2, 6, 0)) == 3.5);
    CHECK(a.update(bar(3, 1, 1)) == 4.5);  // ranges 3 and 6
    // A step back in time opens a day too.
    CHECK(a.update(bar(1, 1, 1)) == 3.0);  // ranges 6 and 0
    a.reset();
    CHECK(!a.is_ready() && !a.update(bar(5, 2, 1)));
}

TEST(average_daily_range_refuses_bad_periods) {
    CHECK(AverageDailyRange::create(0, 0).error().kind == ErrorKind::PeriodZero);
    CHECK(AverageDailyRange::create(MAX_PERIOD + 1, 0).error().kind == ErrorKind::InvalidPeriod);
    CHECK(AverageDailyRange::create(MAX_PERIOD, 0).ok());
}

TEST(average_daily_range_recovers_after_an_infinite_range) {
    // A range of 2e308 overflows to +inf: the mean is +inf while it is held
    // and the plain mean of the others once it has left (not NaN).
    AverageDailyRange a = AverageDailyRange::create(2, 0).value();
    a.update(Candle{0, 1e308, -1e308, 0, 0, 0});
    CHECK(a.update(bar(1, 3, 1)) == std::numeric_limits<double>::infinity());
    CHECK(a.update(bar(2, 5, 1)) == std::numeric_limits<double>::infinity());
    CHECK(a.update(bar(3, 5, 1)) == 3.0);
    CHECK(a.update(bar(4, 5, 1)) == 4.0);
}

TEST(average_daily_range_sums_afresh_after_a_huge_range_left) {
    // The plain sum would lose the 1.0 under 1e20 and answer 0 after it left.
    AverageDailyRange a = AverageDailyRange::create(2, 0).value();
    const auto out = run(a, {1e20, 1.0, 1.0, 1.0, 2.0});
    CHECK(!out[0] && out[1] == 1e20 && out[2] == 5e19);
    CHECK(out[3] == 1.0 && out[4] == 1.0);
}

TEST(average_daily_range_keeps_the_running_sum_bits) {
    // Ordinary ranges: the answers are the plain running sum, in its fixed order
    // (range + sum, then sum - oldest) divided by the count.
    AverageDailyRange a = AverageDailyRange::create(3, 0).value();
    const double r[] = {0.1, 0.7, 0.3, 0.9, 0.2, 0.6};
    std::int64_t day = 0;
    double sum = 0.0;
    std::size_t held = 0;
    a.update(bar(day++, 100.0 + r[0], 100.0));
    for (std::size_t i = 0; i + 1 < std::size(r); ++i) {
        const double x = (100.0 + r[i]) - 100.0;
        sum = x + sum;
        if (++held > 3) {
            sum = sum - ((100.0 + r[i - 3]) - 100.0);
            held = 3;
        }
        const std::optional<double> v = a.update(bar(day++, 100.0 + r[i + 1], 100.0));
        CHECK(v && brenzo::testing::same_bits(*v, sum / static_cast<double>(held)));
    }
}

TEST(average_daily_range_heals_a_sum_that_finite_ranges_overflowed) {
    // Two days of range about 1e308 while the window first fills carry the
    // sum past the largest double; once both have left, the mean is that of
    // the days after them: (2 + 3 + 4) / 3, then (3 + 4 + 5) / 3.
    AverageDailyRange a = AverageDailyRange::create(3, 0).value();
    a.update(bar(0, 101, 100));
    for (std::int64_t day : {1, 2}) {
        a.update(bar(day, 1e308, 1e308));
        a.update(bar(day, 101, 100));
    }
    CHECK(a.update(bar(3, 102, 100)) == std::numeric_limits<double>::infinity());
    CHECK(a.update(bar(4, 103, 100)) == std::numeric_limits<double>::infinity());
    a.update(bar(5, 104, 100));
    CHECK(a.update(bar(6, 105, 100)) == 3.0);
    CHECK(a.update(bar(7, 100, 100)) == 4.0);
}
