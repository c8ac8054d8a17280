#include "core/indicators/sessions/turn_of_month.hpp"

#include <cmath>

#include "check.hpp"

using namespace brenzo::core;

namespace {

constexpr std::int64_t DAY = 86'400'000;

Candle at(std::int64_t ms, double close) { return Candle{close, close, close, close, 0.0, ms}; }

}  // namespace

TEST(turn_of_month_qualifying_days) {
    const TurnOfMonth t = TurnOfMonth::create(3, 1, 0).value();
    // A 30-day month: 1, 2, 3 and 30; February: the 28th, or the 29th in a leap year.
    for (std::uint32_t d = 1; d <= 30; ++d) CHECK(t.counts(d, 30) == (d <= 3 || d == 30));
    CHECK(t.counts(28, days_in_month(2023, 2)) && !t.counts(28, days_in_month(2024, 2)));
    CHECK(t.counts(29, days_in_month(2000, 2)) && t.counts(28, days_in_month(1900, 2)));
    const TurnOfMonth last = TurnOfMonth::create(0, 1, 0).value();
    const TurnOfMonth first = TurnOfMonth::create(3, 0, 0).value();
    const TurnOfMonth all = TurnOfMonth::create(0, 31, 0).value();
    const TurnOfMonth beyond = TurnOfMonth::create(0, 4'000'000'000u, 0).value();
    for (std::uint32_t d = 1; d <= 31; ++d) {
        CHECK(last.counts(d, 31) == (d == 31));
        CHECK(first.counts(d, 31) == (d <= 3));
        CHECK(all.counts(d, 31) && beyond.counts(d, 31));
    }
    CHECK(TurnOfMonth::create(0, 0, 0).error().kind == ErrorKind::PeriodZero);
}

TEST(turn_of_month_scores_a_day_at_the_next_observed_day) {
    // One candle a day from 1 January 2024 to 2 February, closes 100, 101, ...
    TurnOfMonth t = TurnOfMonth::create(3, 1, 0).value();
    CHECK(t.warmup_period() == 2);
    const std::int64_t jan1 = 1'704'067'200'000;
    double total = 0.0;
    std::uint64_t n = 0;
    for (int i = 0; i < 33; ++i) {
        const std::optional<double> v = t.update(at(jan1 + i * DAY + 12 * 3'600'000, 100.0 + i));
        // Candle i scores day i - 1 (against day i - 2): of those, 2, 3 and
        // 31 January and 1 February count; 1 January has no reference close.
        const int dom = i <= 31 ? i : i - 31;  // the day of month of day i - 1
        if (i >= 2 && (dom <= 3 || dom == 31)) {
            total = ((100.0 + (i - 1)) / (100.0 + (i - 2)) + -1.0) + total;
            ++n;
        }
        if (n == 0) CHECK(!v && !t.is_ready());
        else CHECK(v && brenzo::testing::same_bits(*v, total / static_cast<double>(n)));
    }
    CHECK(n == 4);
}

TEST(turn_of_month_uses_the_last_close_and_any_change_of_date) {
    TurnOfMonth t = TurnOfMonth::create(31, 0, 0).value();  // every day counts
    t.update(at(0, 100.0));
    t.update(at(DAY, 50.0));
    t.update(at(DAY + 1000, 110.0));  // the day's last close counts
    CHECK(t.update(at(-DAY, 1.0)) == std::optional<double>(110.0 / 100.0 - 1.0));  // back in time ends the day
    CHECK(t.update(at(-DAY + 5, 7.0)) == std::optional<double>(110.0 / 100.0 - 1.0));
    // A previous day's close of 0 gives a counted return of 0.
    TurnOfMonth z = TurnOfMonth::create(31, 0, 0).value();
    z.update(at(0, 0.0));
    z.update(at(DAY, 5.0));
    CHECK(z.update(at(2 * DAY, 5.0)) == std::optional<double>(0.0));
}
