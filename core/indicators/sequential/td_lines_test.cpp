#include "core/indicators/sequential/td_lines.hpp"

#include <cmath>
#include <limits>

#include "check.hpp"
#include "core/indicators/sequential/td_risk_level.hpp"

using namespace brenzo::core;

namespace {
Candle bar(double close, double high, double low) { return Candle{close, high, low, close, 0.0, 0}; }
}  // namespace

TEST(td_level_classes_answer_at_the_setups_target) {
    // Thirteen falling closes: the first buy setup reaches 9 on bar 13 = lookback + target.
    for (auto [lookback, target] : {std::pair<std::size_t, std::size_t>{4, 9}, {1, 1}, {2, 3}}) {
        TdLines lines = TdLines::create(lookback, target).value();
        TdRiskLevel risk = TdRiskLevel::create(lookback, target).value();
        // The published warm-up counts the stored candles plus one.
        CHECK_EQ(lines.warmup_period(), lookback + 1);
        CHECK_EQ(risk.warmup_period(), lookback + 1);
        for (std::size_t i = 1; i <= lookback + target; ++i) {
            const double c = 100.0 - static_cast<double>(i);
            const auto a = lines.update(bar(c, c + 1.0, c - 1.0));
            const auto b = risk.update(bar(c, c + 1.0, c - 1.0));
            CHECK_EQ(a.has_value(), i == lookback + target);
            CHECK_EQ(b.has_value(), i == lookback + target);
        }
        CHECK(lines.is_ready() && risk.is_ready());
    }
}

TEST(td_lines_follow_the_setup_extreme) {
    TdLines s = TdLines::create(4, 9).value();
    // Bars 1-4, then a buy setup whose highest high (120) is its first bar.
    for (double c : {100.0, 100.0, 100.0, 100.0}) CHECK(!s.update(bar(c, c + 1.0, c - 1.0)));
    CHECK(!s.update(bar(99.0, 120.0, 98.0)));
    for (int i = 1; i < 8; ++i) CHECK(!s.update(bar(99.0 - i, 99.5 - i, 98.0 - i)));
    auto v = s.update(bar(90.0, 91.0, 89.0));  // count 9
    CHECK_BITS((*v)[0], 120.0);
    CHECK(std::isnan((*v)[1]));
    v = s.update(bar(89.0, 125.0, 88.0));  // tenth bar, new highest high: the line moves up
    CHECK_BITS((*v)[0], 125.0);
    v = s.update(bar(88.0, 89.0, 87.0));  // lower high leaves it
    CHECK_BITS((*v)[0], 125.0);
}

TEST(td_risk_level_takes_the_true_range_of_the_extreme_bar) {
    TdRiskLevel s = TdRiskLevel::create(1, 1).value();
    CHECK(!s.update(bar(10.0, 11.0, 9.0)));
    // A gap bar: previous close 10 above its high 8; true range 10 - 7 = 3.
    const auto v = s.update(bar(7.5, 8.0, 7.0));
    CHECK_BITS((*v)[0], 7.0 - 3.0);
    CHECK(std::isnan((*v)[1]));
}

TEST(td_level_parameters_whose_first_index_would_wrap_are_refused) {
    const std::size_t top = std::numeric_limits<std::size_t>::max();
    CHECK(TdLines::create(4, top - 3).error().kind == ErrorKind::InvalidPeriod);
    CHECK(TdRiskLevel::create(2, top - 1).error().kind == ErrorKind::InvalidPeriod);
    CHECK(TdLines::create(0, top).error().kind == ErrorKind::PeriodZero);
    CHECK_EQ(TdLines::create(4, top - 4).value().warmup_period(), 5u);
}
