// The pattern frame: when a pattern answers, which bars its rule sees, and
// what reset and warmup_period do.
#include "core/indicators/pattern_frame.hpp"

#include <array>
#include <optional>

#include "check.hpp"
#include "core/indicators/doji.hpp"
#include "core/indicators/engulfing.hpp"
#include "core/indicators/long_line.hpp"
#include "core/indicators/marubozu.hpp"
#include "core/indicators/short_line.hpp"
#include "pattern_frame_test.hpp"

using namespace brenzo::core;
using brenzo::testing::as_candle;

namespace {
// Reads its bars as digits, oldest first: the closes 1, 2, 3 score 123.
template <std::size_t K>
struct DigitsRule {
    static constexpr std::size_t span = K;
    // The place of a digit shows which slot its bar came from, so a wrong order, a skipped bar or
    // a stale one changes the score.
    double operator()(const Bars<K>& b) const {
        double v = 0.0;
        for (const Bar& x : b) v = v * 10.0 + x.c;
        return v;
    }
};
// All four prices are equal, which still satisfies the candle rules; DigitsRule reads the close
// alone.
Candle close_at(double c) { return Candle{c, c, c, c, 0.0, 0}; }
}  // namespace

TEST(one_bar_pattern_answers_every_candle) {
    Marubozu m = Marubozu::create().value();
    CHECK(!m.is_ready());
    CHECK_EQ(m.warmup_period(), 1u);
    CHECK_BITS(m.update(as_candle({5, 100, 0, 95})), 1.0);
    CHECK(m.is_ready());
    // A candle with no range still gets a score, 0.0, since a one-bar pattern has no empty answer.
    CHECK_BITS(m.update(as_candle({5, 5, 5, 5})), 0.0);
    m.reset();
    CHECK(!m.is_ready());
    CHECK_EQ(m.warmup_period(), 1u);
}

TEST(two_bar_pattern_scores_each_candle_against_the_one_before) {
    const Candle a = as_candle({10, 10.5, 8.5, 9});   // black
    const Candle b = as_candle({8.5, 11, 8, 10.5});   // white, covers a
    const Candle c = as_candle({11, 11.5, 8, 8.25});  // black, covers b
    Engulfing e = Engulfing::create().value();
    CHECK_EQ(e.warmup_period(), 2u);
    CHECK(!e.update(a));
    CHECK(!e.is_ready());
    CHECK(e.update(b) == std::optional<double>(1.0));
    CHECK(e.is_ready());
    CHECK(e.update(c) == std::optional<double>(-1.0));  // against b, not a
    e.reset();
    CHECK(!e.is_ready());
    // The first candle after a reset has nothing to be compared with, even though c was fed just
    // before it.
    CHECK(!e.update(b));
    CHECK(e.update(c) == std::optional<double>(-1.0));
    CHECK_EQ(e.warmup_period(), 2u);
}

TEST(fixed_span_rule_sees_the_last_bars_oldest_first) {
    CandlePattern<DigitsRule<5>> p;
    for (int i = 1; i <= 4; ++i) CHECK(!p.update(close_at(i)));
    CHECK(!p.is_ready());
    CHECK(p.update(close_at(5)) == std::optional<double>(12345.0));
    // The window moves by one bar: 1 leaves the front and 6 joins the end.
    CHECK(p.update(close_at(6)) == std::optional<double>(23456.0));
    CHECK(p.update(close_at(7)) == std::optional<double>(34567.0));
    CHECK_EQ(p.warmup_period(), 5u);
    p.reset();
    // Closes 5 to 8 refill the window without an answer, as after construction. A bar surviving
    // from before the reset would show up as a wrong digit in the 56789 below.
    for (int i = 1; i <= 4; ++i) CHECK(!p.update(close_at(i + 4)));
    CHECK(p.update(close_at(9)) == std::optional<double>(56789.0));

    // A second span checks that the number of silent candles follows the rule's span: two here,
    // four above.
    CandlePattern<DigitsRule<3>> q;
    CHECK(!q.update(close_at(1)));
    CHECK(!q.update(close_at(2)));
    CHECK(q.update(close_at(3)) == std::optional<double>(123.0));
    CHECK(q.update(close_at(4)) == std::optional<double>(234.0));
}

TEST(lines_answer_from_the_sixth_candle_against_the_five_before) {
    LongLine lng = LongLine::create().value();
    ShortLine sht = ShortLine::create().value();
    // The range is 10, so five of these give a mean of exactly 10.
    const Candle ten = as_candle({2, 10, 0, 8});
    for (int i = 0; i < 5; ++i) {
        CHECK(!lng.update(ten));
        CHECK(!sht.update(ten));
        CHECK(!lng.is_ready());
        CHECK_EQ(lng.warmup_period(), 6u);  // the sixth candle is the first to answer
    }
    // A long candle does not raise its own yardstick ...
    CHECK(lng.update(as_candle({0, 1000, 0, 1000})) == std::optional<double>(1.0));
    // Both patterns see the same candles, so their windows stay equal and each candle can be
    // checked as long by one and short by the other.
    CHECK(sht.update(as_candle({0, 1000, 0, 1000})) == std::optional<double>(0.0));
    CHECK(lng.is_ready());
    // ... but the next one is measured against (4 × 10 + 1000) / 5 = 208.
    CHECK(lng.update(as_candle({0, 200, 0, 200})) == std::optional<double>(0.0));
    // The range of 200 is below the mean of 208, though it is twenty times that of the first five
    // candles.
    CHECK(sht.update(as_candle({0, 200, 0, 200})) == std::optional<double>(1.0));
    lng.reset();
    CHECK(!lng.is_ready());
    // Five silent candles show that reset emptied the ranges; a window still full would answer at
    // once.
    for (int i = 0; i < 5; ++i) CHECK(!lng.update(ten));
    // The mean is 10 again, so a range of 20 counts as long; against the earlier 208 it would not.
    CHECK(lng.update(as_candle({0, 20, 0, 15})) == std::optional<double>(1.0));
    CHECK_EQ(lng.warmup_period(), 6u);
}

TEST(doji_keeps_its_mode_through_reset) {
    Doji plain = Doji::create(false).value();
    Doji sgn = Doji::create(true).value();
    CHECK(!plain.is_signed());
    CHECK(sgn.is_signed());
    // This update comes before the reset so that the readiness check below tests a state that
    // reset had to clear.
    sgn.update(as_candle({9, 10, 0, 9}));
    sgn.reset();
    CHECK(sgn.is_signed());
    CHECK(!sgn.is_ready());
    // Open and close both sit at 1 in a range of 0 to 10, near the low, which the signed mode
    // scores -1.0; the plain mode gives the same candle 1.0.
    CHECK_BITS(sgn.update(as_candle({1, 10, 0, 1})), -1.0);
    CHECK_BITS(plain.update(as_candle({1, 10, 0, 1})), 1.0);
}
