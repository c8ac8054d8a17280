// The pattern frame: when a pattern answers, which bars its rule sees, and
// what reset and warmup_period do; the lane helpers against the step's
// arithmetic; the whole-column batch against update, values and state.
#include "core/indicators/candlestick/pattern_frame.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/candlestick/breakaway.hpp"
#include "core/indicators/candlestick/doji.hpp"
#include "core/indicators/candlestick/engulfing.hpp"
#include "core/indicators/candlestick/long_line.hpp"
#include "core/indicators/candlestick/marubozu.hpp"
#include "core/indicators/candlestick/patterns.hpp"
#include "core/indicators/candlestick/short_line.hpp"
#include "core/indicators/candlestick/three_line_strike.hpp"
#include "pattern_frame_test.hpp"

using namespace brenzo::core;
using brenzo::testing::as_candle;

namespace {
// Reads its bars as digits, oldest first: the closes 1, 2, 3 score 123.
template <std::size_t K>
struct DigitsRule {
    static constexpr std::size_t span = K;
    template <class V>
    V operator()(const BarsOf<V, K>& b) const {
        V v = splat<V>(0.0);
        for (const BarOf<V>& x : b) v = v * 10.0 + x.c;
        return v;
    }
};
Candle close_at(double c) { return Candle{c, c, c, c, 0.0, 0}; }
}  // namespace

TEST(one_bar_pattern_answers_every_candle) {
    Marubozu m = Marubozu::create().value();
    CHECK(!m.is_ready());
    CHECK_EQ(m.warmup_period(), 1u);
    CHECK_BITS(m.update(as_candle({5, 100, 0, 95})), 1.0);
    CHECK(m.is_ready());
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
    CHECK(!e.update(b));
    CHECK(e.update(c) == std::optional<double>(-1.0));
    CHECK_EQ(e.warmup_period(), 2u);
}

TEST(fixed_span_rule_sees_the_last_bars_oldest_first) {
    CandlePattern<DigitsRule<5>> p;
    for (int i = 1; i <= 4; ++i) CHECK(!p.update(close_at(i)));
    CHECK(!p.is_ready());
    CHECK(p.update(close_at(5)) == std::optional<double>(12345.0));
    CHECK(p.update(close_at(6)) == std::optional<double>(23456.0));
    CHECK(p.update(close_at(7)) == std::optional<double>(34567.0));
    CHECK_EQ(p.warmup_period(), 5u);
    p.reset();
    for (int i = 1; i <= 4; ++i) CHECK(!p.update(close_at(i + 4)));
    CHECK(p.update(close_at(9)) == std::optional<double>(56789.0));

    CandlePattern<DigitsRule<3>> q;
    CHECK(!q.update(close_at(1)));
    CHECK(!q.update(close_at(2)));
    CHECK(q.update(close_at(3)) == std::optional<double>(123.0));
    CHECK(q.update(close_at(4)) == std::optional<double>(234.0));
}

TEST(lines_answer_from_the_sixth_candle_against_the_five_before) {
    LongLine lng = LongLine::create().value();
    ShortLine sht = ShortLine::create().value();
    const Candle ten = as_candle({2, 10, 0, 8});
    for (int i = 0; i < 5; ++i) {
        CHECK(!lng.update(ten));
        CHECK(!sht.update(ten));
        CHECK(!lng.is_ready());
        CHECK_EQ(lng.warmup_period(), 5u);  // the candles of context; the sixth is the first to answer
    }
    // A long candle does not raise its own yardstick ...
    CHECK(lng.update(as_candle({0, 1000, 0, 1000})) == std::optional<double>(1.0));
    CHECK(sht.update(as_candle({0, 1000, 0, 1000})) == std::optional<double>(0.0));
    CHECK(lng.is_ready());
    // ... but the next one is measured against (4 × 10 + 1000) / 5 = 208.
    CHECK(lng.update(as_candle({0, 200, 0, 200})) == std::optional<double>(0.0));
    CHECK(sht.update(as_candle({0, 200, 0, 200})) == std::optional<double>(1.0));
    lng.reset();
    CHECK(!lng.is_ready());
    for (int i = 0; i < 5; ++i) CHECK(!lng.update(ten));
    CHECK(lng.update(as_candle({0, 20, 0, 15})) == std::optional<double>(1.0));
    CHECK_EQ(lng.warmup_period(), 5u);
}

TEST(doji_keeps_its_mode_through_reset) {
    Doji plain = Doji::create(false).value();
    Doji sgn = Doji::create(true).value();
    CHECK(!plain.is_signed());
    CHECK(sgn.is_signed());
    sgn.update(as_candle({9, 10, 0, 9}));
    sgn.reset();
    CHECK(sgn.is_signed());
    CHECK(!sgn.is_ready());
    CHECK_BITS(sgn.update(as_candle({1, 10, 0, 1})), -1.0);
    CHECK_BITS(plain.update(as_candle({1, 10, 0, 1})), 1.0);
}

// ---- the lane helpers ----

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double BIG = std::numeric_limits<double>::max();

// Lane k of v (v itself for one lane).
[[maybe_unused]] double lane(double v, std::size_t) { return v; }
[[maybe_unused]] bool lane(bool m, std::size_t) { return m; }
#if BRENZO_PATTERN_LANES
double lane(Lane v, std::size_t k) { return v[k]; }
bool lane(LaneMask m, std::size_t k) { return m[k] != 0; }
#endif

// A lane value whose lane k is a and the others b.
Lane lanes_of(double a, double b, std::size_t k) {
    Lane v = splat<Lane>(b);
#if BRENZO_PATTERN_LANES
    v[k] = a;
#else
    v = a;
    (void)k;
#endif
    return v;
}
}  // namespace

TEST(candle_rules_tests_of_the_columns_agree_with_candle_check) {
    // (open, high, low, close): valid, each rule broken, and every price NaN
    // or infinite in turn.
    std::vector<std::array<double, 4>> rows = {
        {1, 2, 0, 1.5}, {5, 5, 5, 5}, {-0.0, 0.0, -0.0, 0.0}, {0.0, -0.0, 0.0, -0.0}, {5e-324, 5e-324, 0.0, 0.0},
        {-BIG, BIG, -BIG, BIG}, {BIG, BIG, BIG, BIG}, {1, 0, 0.5, 1}, {1, 2, 0.5, 0}, {3, 2, 0, 1},
        {1, 2, 0, 3}, {0, 2, 0.5, 1}, {1, 0, 2, 1}, {1, 2, 1.5, 1.5},
    };
    for (std::size_t k = 0; k < 4; ++k)
        for (double bad : {NaN, -NaN, INF, -INF}) {
            std::array<double, 4> r{1, 2, 0, 1.5};
            r[k] = bad;
            rows.push_back(r);
        }
    rows.push_back({INF, INF, 0, 1});
    rows.push_back({0, 1, -INF, -INF});
    rows.push_back({INF, INF, INF, INF});
    for (const auto& r : rows) {
        const bool valid = !candle_check(r[0], r[1], r[2], r[3], 0.0);
        const std::string what = std::to_string(r[0]) + ", " + std::to_string(r[1]) + ", " +
                                 std::to_string(r[2]) + ", " + std::to_string(r[3]);
        if (candle_rules_hold(Bar(r[0], r[1], r[2], r[3])) != valid)
            brenzo::testing::fail(__FILE__, __LINE__, "exact test: " + what);
#if BRENZO_PATTERN_LANES
        // The block test misses no failing row, in any lane, after any rows;
        // on plain valid rows it stays quiet.
        for (std::size_t k = 0; k < LANE_WIDTH; ++k) {
            RowsMayFail check;
            check.add(BarOf<Lane>(splat<Lane>(1), splat<Lane>(2), splat<Lane>(0), splat<Lane>(1.5)));
            check.add(BarOf<Lane>(lanes_of(r[0], 1, k), lanes_of(r[1], 2, k), lanes_of(r[2], 0, k),
                                  lanes_of(r[3], 1.5, k)));
            if (!valid && !check.raised()) brenzo::testing::fail(__FILE__, __LINE__, "block test missed: " + what);
        }
#endif
    }
#if BRENZO_PATTERN_LANES
    RowsMayFail quiet;
    for (double x : {1.0, 100.25, 1e300, 5e-324})
        quiet.add(BarOf<Lane>(splat<Lane>(x), splat<Lane>(2 * x), splat<Lane>(0), splat<Lane>(x)));
    CHECK(!quiet.raised());
    // Watching the lows, a low of zero passes and one with its sign bit set
    // (-0.0 or below zero) raises it, in either lane.
    RowsMayFail watched = quiet;
    watched.add<true>(BarOf<Lane>(splat<Lane>(1), splat<Lane>(2), splat<Lane>(0), splat<Lane>(1.5)));
    CHECK(!watched.raised());
    for (double low : {-0.0, -0.5})
        for (std::size_t k = 0; k < LANE_WIDTH; ++k) {
            RowsMayFail check = quiet;
            check.add<true>(BarOf<Lane>(splat<Lane>(1), splat<Lane>(2), lanes_of(low, 0, k), splat<Lane>(1.5)));
            CHECK(check.raised());
        }
#endif
}

// The slack of a tie bound: MeasureTies holds it, LazyTies computes it.
template <class T>
double slack_of(const T& t) {
    if constexpr (requires { t.slack(); }) return t.slack();
    else return t.slack;
}

// The compares that take the slack only where the plain compare leaves
// them open answer as those that always take it, on measures that tie, lie
// within the slack or past it, zeros of either sign, infinities and NaN.
TEST(ties_on_demand_answer_as_the_ties) {
    constexpr double INF = std::numeric_limits<double>::infinity(), NaN = std::numeric_limits<double>::quiet_NaN();
    const double s = 100.0 * MEASURE_TIE;
    const double xs[] = {0.0, -0.0, 1.0, 1.0 + s / 2, 1.0 - s / 2, 1.0 + 2 * s, 0.5, -3.0, INF, -INF, NaN, 1e308};
    for (double slack : {s, 0.0, -0.0}) {
        const MeasureTies<double> t{slack};
        const LazyTies lazy{[slack] { return slack; }};
        for (double a : xs)
            for (double b : xs) {
                CHECK(lazy.at_most(a, b) == t.at_most(a, b) && lazy.at_least(a, b) == t.at_least(a, b));
                CHECK(lazy.below(a, b) == t.below(a, b) && lazy.above(a, b) == t.above(a, b));
                CHECK(lazy.equal(a, b) == t.equal(a, b));
                if (b > 0.0)
                    CHECK(lazy.share_above(a, b, 0.5) == t.share_above(a, b, 0.5) &&
                          lazy.share_at_most(a, b, 0.5) == t.share_at_most(a, b, 0.5));
            }
    }
    // Where the plain compare decides, the slack is not taken.
    int taken = 0;
    const LazyTies counted{[&taken] { return ++taken, 1.0; }};
    CHECK(counted.at_most(1.0, 2.0) && counted.at_least(2.0, 1.0) && !counted.below(2.0, 1.0) &&
          !counted.above(1.0, 2.0) && counted.equal(3.0, 3.0));
    CHECK(taken == 0);
    CHECK(counted.at_most(2.5, 2.0) && taken == 1);
}

// The compares given a bound of the slack answer as those that take the
// slack itself, for any bound at or above it, and take the slack only where
// neither the plain compare nor the bound decides.
TEST(bounded_ties_answer_as_the_ties) {
    constexpr double INF = std::numeric_limits<double>::infinity(), NaN = std::numeric_limits<double>::quiet_NaN();
    const double s = 100.0 * MEASURE_TIE;
    const double xs[] = {0.0, -0.0, 1.0, 1.0 + s / 2, 1.0 - s / 2, 1.0 + 2 * s, 1.0 - 2 * s, 1.0 + 1e6 * s,
                         0.5, -3.0, INF, -INF, NaN, 1e308};
    for (double slack : {s, 0.0, -0.0})
        for (double upper : {slack, 2 * s, 1e6 * s, 1.0}) {
            const MeasureTies<double> t{slack};
            const BoundedTies bounded{upper, [slack] { return slack; }};
            for (double a : xs)
                for (double b : xs) {
                    CHECK(bounded.at_most(a, b) == t.at_most(a, b) && bounded.at_least(a, b) == t.at_least(a, b));
                    CHECK(bounded.below(a, b) == t.below(a, b) && bounded.above(a, b) == t.above(a, b));
                    CHECK(bounded.equal(a, b) == t.equal(a, b));
                }
        }
    // Past the bound, as where the plain compare decides, the slack is not
    // taken; within it, it is.
    int taken = 0;
    const BoundedTies counted{2 * s, [&taken, s] { return ++taken, s; }};
    CHECK(counted.at_most(1.0, 2.0) && !counted.at_most(2.0, 1.0) && counted.at_least(2.0, 1.0) &&
          !counted.at_least(1.0, 2.0));
    CHECK(counted.below(1.0, 2.0) && !counted.below(2.0, 1.0) && counted.above(2.0, 1.0) && !counted.above(1.0, 2.0));
    CHECK(counted.equal(3.0, 3.0) && !counted.equal(3.0, 1.0));
    CHECK(taken == 0);
    CHECK(counted.above(1.0 + s / 2, 1.0) == false && taken == 1);
    CHECK(counted.below(1.0 - 1.5 * s, 1.0) && taken == 2);
}

// The lines' slack is that of the six candles they compare: a huge candle
// that has left the five held changes no answer (it only leaves the bound
// of the slack high until a compare needs the slack itself). By hand: after
// five candles of range 10, a range one rounding above or below the mean of
// 10 ties it, and one of 10.5 or 9.5 is a long or a short line.
TEST(lines_tie_against_the_candles_held_once_a_spike_has_left) {
    const Candle ten = as_candle({0, 10, 0, 10});
    const double above = std::nextafter(10.0, 20.0), below = std::nextafter(10.0, 0.0);
    for (bool spike : {false, true}) {
        const auto warm = [&](auto p) {
            if (spike) p.update(as_candle({0, 1e20, 0, 1e20}));
            for (int i = 0; i < 5; ++i) p.update(ten);
            return p;
        };
        LongLine lng = warm(LongLine::create().value());
        ShortLine sht = warm(ShortLine::create().value());
        CHECK(lng.update(as_candle({0, 10.5, 0, 10.5})) == std::optional<double>(1.0));
        CHECK(sht.update(as_candle({9.5, 9.5, 0, 0})) == std::optional<double>(-1.0));
        // Held now: 10, 10, 10, 10 and 10.5 (mean 10.1) or 9.5 (mean 9.9).
        CHECK(lng.update(as_candle({10.1, 10.1, 0, 0})) == std::optional<double>(0.0));
        CHECK(sht.update(as_candle({0, 9.9, 0, 9.9})) == std::optional<double>(0.0));
        // Means of about 10.12 and 9.88.
        CHECK(lng.update(as_candle({0, 10.2, 0, 10.2})) == std::optional<double>(1.0));
        CHECK(sht.update(as_candle({0, 9.8, 0, 9.8})) == std::optional<double>(1.0));

        lng = warm(LongLine::create().value());
        sht = warm(ShortLine::create().value());
        CHECK(lng.update(as_candle({0, above, 0, above})) == std::optional<double>(0.0));
        CHECK(sht.update(as_candle({0, below, 0, below})) == std::optional<double>(0.0));
        // The rounding is lost in the next sums: the means are 10 again.
        CHECK(lng.update(as_candle({0, 10.5, 0, 10.5})) == std::optional<double>(1.0));
        CHECK(sht.update(as_candle({9.5, 9.5, 0, 0})) == std::optional<double>(-1.0));
    }
    // A spike still held is in the mean and in the slack: (4 × 10 + 1e20) / 5
    // is 2e19, then (3 × 10 + 1e20 + 2e19) / 5 is 2.4e19.
    LongLine lng = LongLine::create().value();
    for (int i = 0; i < 4; ++i) lng.update(ten);
    lng.update(as_candle({0, 1e20, 0, 1e20}));
    CHECK(lng.update(as_candle({0, 2e19, 0, 2e19})) == std::optional<double>(0.0));
    CHECK(lng.update(as_candle({0, 3e19, 0, 3e19})) == std::optional<double>(1.0));
}

TEST(ties_count_a_rounding_as_none_and_a_tick_as_a_difference) {
    // 100.15 - 100.00 and 0.5 × 0.3 are one decimal, 0.15, that the doubles
    // round apart; a tick of 0.05 (or a tenth of one) is no tie.
    const Bar b(100.0, 100.5, 100.0, 100.15);
    const auto t = b.ties();
    CHECK(b.body_size() != b.range() * 0.3);
    CHECK(t.at_most(b.body_size(), b.range() * 0.3) && t.at_least(b.body_size(), b.range() * 0.3));
    CHECK(t.equal(b.body_size(), b.range() * 0.3));
    CHECK(!t.below(b.body_size(), b.range() * 0.3) && !t.above(b.body_size(), b.range() * 0.3));
    CHECK(t.below(b.body_size() - 0.005, b.range() * 0.3) && t.above(b.body_size() + 0.005, b.range() * 0.3));
    CHECK(!t.at_least(b.body_size() - 0.005, b.range() * 0.3) && !t.at_most(b.body_size() + 0.005, b.range() * 0.3));
    // The bound is that of the largest magnitude of the bars compared, and
    // scales with the prices.
    CHECK_BITS(slack_of(t), 100.5 * MEASURE_TIE);
    CHECK_BITS(slack_of(Bar(-3.0, -1.0, -7.0, -2.0).ties()), 7.0 * MEASURE_TIE);
    CHECK_BITS(slack_of(ties(b, Bar(-3.0, -1.0, -200.0, -2.0))), 200.0 * MEASURE_TIE);
    const Bar scaled(100.0 * 0x1p20, 100.5 * 0x1p20, 100.0 * 0x1p20, 100.15 * 0x1p20);
    CHECK_BITS(slack_of(scaled.ties()), slack_of(t) * 0x1p20);
    // The shares of a quotient: 0.15 / 0.5 is 0.3 as decimals.
    CHECK(t.share_at_most(b.body_size(), b.range(), 0.3) && t.share_at_least(b.body_size(), b.range(), 0.3));
    CHECK(!t.share_above(b.body_size(), b.range(), 0.3) && !t.share_below(b.body_size(), b.range(), 0.3));
    // The lanes answer the step's tests.
    for (std::size_t k = 0; k < LANE_WIDTH; ++k) {
        const BarOf<Lane> lb(lanes_of(b.o, 1.0, k), lanes_of(b.h, 2.0, k), lanes_of(b.l, 0.0, k), lanes_of(b.c, 1.5, k));
        const auto lt = lb.ties();
        CHECK_BITS(lane(lt.slack, k), slack_of(t));
        CHECK_BITS(lane(first_of(lt.at_most(lb.body_size(), lb.range() * 0.3), 1.0, 0.0), k), 1.0);
        CHECK_BITS(lane(first_of(lt.below(lb.body_size(), lb.range() * 0.3), 1.0, 0.0), k), 0.0);
    }
}

TEST(lane_helpers_give_the_bits_of_the_step) {
    const double xs[] = {0.0, -0.0, 1.5, -2.25, 5e-324, BIG, -BIG, 8.988465674311579e307, -8.988465674311581e307,
                         INF, -INF, NaN};
    for (double a : xs)
        for (double b : xs)
            for (std::size_t k = 0; k < LANE_WIDTH; ++k) {
                const Lane la = lanes_of(a, 3.0, k), lb = lanes_of(b, -1.0, k);
                if (!std::isnan(a) && !std::isnan(b)) {  // the lanes' larger and smaller meet no NaN
                    CHECK_BITS(lane(larger(la, lb), k), larger(a, b));
                    CHECK_BITS(lane(smaller(la, lb), k), smaller(a, b));
                }
                CHECK_BITS(lane(magnitude(la), k), std::fabs(a));
                CHECK_BITS(lane(midpoint(la, lb), k), midpoint(a, b));
                CHECK_EQ(lane(within_tolerance(la, lb, 0.001), k), static_cast<bool>(within_tolerance(a, b, 0.001)));
            }
    // The NaN rule of fmax and fmin: the other operand.
    CHECK_BITS(larger(NaN, 2.0), 2.0);
    CHECK_BITS(larger(2.0, NaN), 2.0);
    CHECK_BITS(smaller(NaN, -2.0), -2.0);
    CHECK_BITS(smaller(-2.0, NaN), -2.0);
    // first_of answers the first test that holds, lane by lane.
    CHECK_BITS(first_of(false, 1.0, true, -1.0, 0.0), -1.0);
    CHECK_BITS(first_of(true, 1.0, true, -1.0, 0.0), 1.0);
    CHECK_BITS(first_of(false, 1.0, false, -1.0, 0.5), 0.5);
    for (std::size_t k = 0; k < LANE_WIDTH; ++k) {
        const Lane x = lanes_of(1.0, -1.0, k);
        const Lane v = first_of(x > 0.0, 2.0, x < 0.0, -2.0, 0.0);
        for (std::size_t j = 0; j < LANE_WIDTH; ++j) CHECK_BITS(lane(v, j), j == k ? 2.0 : -2.0);
    }
}

// ---- the whole-column batch against update ----

namespace {

// Candles on a grid of 0.25 with small moves, so that ties, dojis, flat bars
// and the patterns' own bounds come up; with `overflow`, now and then a bar
// near the largest double, whose range overflows.
struct Columns {
    std::vector<double> o, h, l, c;
    std::size_t size() const { return o.size(); }
    std::array<std::span<const double>, 4> spans(std::size_t from, std::size_t to) const {
        return {std::span<const double>(o.data() + from, to - from), std::span<const double>(h.data() + from, to - from),
                std::span<const double>(l.data() + from, to - from), std::span<const double>(c.data() + from, to - from)};
    }
    Candle candle(std::size_t i) const { return Candle{o[i], h[i], l[i], c[i], 0.0, 0}; }
};

Columns grid_columns(std::size_t n, std::uint64_t seed, bool overflow) {
    Columns k;
    std::uint64_t s = seed;
    auto next = [&](int span) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((s >> 33) % static_cast<std::uint64_t>(span));
    };
    double close = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double open = close + 0.25 * (next(5) - 2);
        close = close + 0.25 * (next(9) - 4);
        double hi = std::fmax(open, close) + 0.25 * next(4), lo = std::fmin(open, close) - 0.25 * next(4);
        double o = open, c = close;
        if (next(40) == 0) o = c = hi = lo = close;     // flat
        if (next(60) == 0 && overflow) hi = BIG, lo = -BIG;
        k.o.push_back(o), k.h.push_back(hi), k.l.push_back(lo), k.c.push_back(c);
    }
    return k;
}

// Blocks of positive prices read by their highs, and lows of zero, -0.0 and
// below zero among them: at a block's first and last rows and the rows
// before it (blocks start at rows 0 to 5, 512 rows apart), and a stretch of
// prices that cross zero.
Columns lows_at_zero() {
    Columns k = grid_columns(1100, 31, false);
    for (std::size_t at : {3, 511, 512, 515, 516, 1020, 1027, 1028}) k.l[at] = at % 2 ? -0.0 : 0.0;
    for (std::size_t at : {300, 517, 1023}) k.l[at] = -0.25;
    for (std::size_t i = 700; i < 760; ++i) k.o[i] -= 100.05, k.h[i] -= 100.05, k.l[i] -= 100.05, k.c[i] -= 100.05;
    return k;
}

template <class P>
bool same_state(const P& a, const P& b) {
    if (a.ready != b.ready) return false;
    if constexpr (requires { a.bars; })
        return a.held == b.held && std::memcmp(&a.bars, &b.bars, sizeof a.bars) == 0;
    else
    {
        if (a.held != b.held) return false;
        for (std::size_t i = 0; i < a.held; ++i)
            if (std::bit_cast<std::uint64_t>(a.range_held(i)) != std::bit_cast<std::uint64_t>(b.range_held(i)) ||
                std::bit_cast<std::uint64_t>(a.scale_held(i)) != std::bit_cast<std::uint64_t>(b.scale_held(i)))
                return false;
        return true;
    }
}

std::optional<double> as_answer(double v) { return v; }
std::optional<double> as_answer(std::optional<double> v) { return v; }

// From `start` (a pattern that has taken some candles, or was reset), rows
// [from, to) of k by batch and by update: the same answers, bit for bit, the
// same error for a failing row and the same state, failing or not.
template <class P>
void check_batch(const char* name, const P& start, const Columns& k, std::size_t from, std::size_t to) {
    const std::string where = std::string(name) + " rows " + std::to_string(from) + ".." + std::to_string(to);
    P by_batch = start, by_update = start;
    std::vector<double> out(to - from, -7.0);
    const Status got = by_batch.batch(k.spans(from, to), out.data(), out.size());
    Status expected;
    for (std::size_t i = from; i < to; ++i) {
        if ((expected = candle_check(k.o[i], k.h[i], k.l[i], k.c[i], 0.0))) break;
        const std::optional<double> v = as_answer(by_update.update(k.candle(i)));
        if (!got && !brenzo::testing::same_bits(out[i - from], v ? *v : NO_VALUE))
            brenzo::testing::fail(__FILE__, __LINE__, where + ": row " + std::to_string(i));
    }
    if (got.has_value() != expected.has_value() || (got && !(*got == *expected)))
        brenzo::testing::fail(__FILE__, __LINE__, where + ": error");
    if (!same_state(by_batch, by_update)) brenzo::testing::fail(__FILE__, __LINE__, where + ": state");
}

// Every split of the first rows, batches starting from every state a few
// updates (and a reset over stale bars) leave, and a bad row at every place
// near the head, at both lanes and at the end.
template <class P>
void check_pattern(const char* name, const P& fresh, const Columns& k) {
    const std::size_t n = k.size();
    for (std::size_t warm = 0; warm <= 6; ++warm) {
        P start = fresh;
        for (std::size_t i = 0; i < warm; ++i) start.update(k.candle(n - 1 - i));
        check_batch(name, start, k, 0, n);
        for (std::size_t cut = 0; cut <= 13; ++cut) {
            P second = start;
            check_batch(name, start, k, 0, cut);
            for (std::size_t i = 0; i < cut; ++i) second.update(k.candle(i));
            check_batch(name, second, k, cut, n);
        }
        P stale = start;
        stale.reset();
        check_batch(name, stale, k, 0, 3);
        check_batch(name, stale, k, 0, n);
    }
    const double bad_values[] = {NaN, INF, -INF};
    for (std::size_t at : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100, 101, 201, 202}) {
        for (std::size_t col = 0; col < 4; ++col)
            for (double bad : bad_values) {
                Columns hit = k;
                std::vector<double>* cols[] = {&hit.o, &hit.h, &hit.l, &hit.c};
                (*cols[col])[at] = bad;
                check_batch(name, fresh, hit, 0, n);
            }
        // High below low, then open or close beyond the high or the low.
        Columns order = k;
        std::swap(order.h[at], order.l[at]);
        check_batch(name, fresh, order, 0, n);
        for (std::size_t col : {0, 3})
            for (double beyond : {1.0, -1.0}) {
                order = k;
                std::vector<double>& price = col == 0 ? order.o : order.c;
                price[at] = beyond > 0.0 ? order.h[at] + 1.0 : order.l[at] - 1.0;
                check_batch(name, fresh, order, 0, n);
            }
    }
}

// On plain grid candles and with bars whose range overflows (which may raise
// the block test's false alarm).
template <class P>
void check_pattern(const char* name, const P& fresh) {
    for (bool overflow : {false, true}) check_pattern(name, fresh, grid_columns(203, 29, overflow));
    check_batch(name, fresh, lows_at_zero(), 0, 1100);
}

}  // namespace

TEST(batch_gives_the_answers_and_state_of_update) {
    check_pattern("Doji", Doji::create(false).value());
    check_pattern("Doji(signed)", Doji::create(true).value());
    check_pattern("Marubozu", Marubozu::create().value());
    check_pattern("Engulfing", Engulfing::create().value());
    check_pattern("ThreeLineStrike", ThreeLineStrike::create().value());
    check_pattern("Breakaway", Breakaway::create().value());
    check_pattern("LongLine", LongLine::create().value());
    check_pattern("ShortLine", ShortLine::create().value());
    check_pattern("CandlePattern<DigitsRule<3>>", CandlePattern<DigitsRule<3>>{});
}

// ---- the kernels of every instruction set ----

namespace {

// The step's answers on rows [0, n) of k, NO_VALUE where none comes.
template <class P>
std::vector<double> step_answers(P p, const Columns& k) {
    std::vector<double> out;
    for (std::size_t i = 0; i < k.size(); ++i) {
        const std::optional<double> v = as_answer(p.update(k.candle(i)));
        out.push_back(v ? *v : NO_VALUE);
    }
    return out;
}

// Every set that runs here scores the rows of a block as the step does, bit
// for bit, on blocks ending at every lane, read with the lows as any prices
// and, where they are clear, as clear; the test stays quiet on plain rows
// and raises on a failing one, and on a low with its sign bit set read as
// clear.
template <class P>
void check_kernels(const char* name, const P& fresh, PatternKernel entry) {
    std::size_t lead = 0;
    if constexpr (requires { P::context_length; }) lead = P::context_length;
    else lead = P::span - 1;
    const Columns plain = grid_columns(203, 37, false), signs = lows_at_zero();
    const std::vector<double> want = step_answers(fresh, plain), want_signs = step_answers(fresh, signs);
    for (const fast::Kernels* set : fast::kernel_sets()) {
        if (!fast::runs_here(*set)) continue;
        const std::string where = std::string(name) + " on " + set->name;
        for (std::size_t to = plain.size() - 4; to <= plain.size(); ++to)
            for (bool clear : {false, true}) {
                std::vector<double> out(plain.size(), -7.0);
                const bool raised =
                    (set->*entry)({plain.o.data(), plain.h.data(), plain.l.data(), plain.c.data(), plain.size(), lead,
                                   to, &fresh.rule, clear, out.data()});
                if (raised) brenzo::testing::fail(__FILE__, __LINE__, where + ": raised on plain rows");
                for (std::size_t i = lead; i < to; ++i)
                    if (!brenzo::testing::same_bits(out[i], want[i]))
                        brenzo::testing::fail(__FILE__, __LINE__, where + ": row " + std::to_string(i));
            }
        std::vector<double> out(signs.size(), -7.0);
        const fast::PatternBlock any{signs.o.data(), signs.h.data(), signs.l.data(), signs.c.data(), signs.size(),
                                     lead, signs.size(), &fresh.rule, false, out.data()};
        if ((set->*entry)(any)) brenzo::testing::fail(__FILE__, __LINE__, where + ": raised on lows at zero");
        for (std::size_t i = lead; i < signs.size(); ++i)
            if (!brenzo::testing::same_bits(out[i], want_signs[i]))
                brenzo::testing::fail(__FILE__, __LINE__, where + ": lows at zero, row " + std::to_string(i));
        fast::PatternBlock as_clear = any;
        as_clear.lows_clear = true;
        if (!(set->*entry)(as_clear)) brenzo::testing::fail(__FILE__, __LINE__, where + ": missed a low below zero");
        for (std::size_t at : {lead, lead + 1, lead + 2, lead + 3, std::size_t{101}, plain.size() - 1}) {
            Columns hit = plain;
            hit.c[at] = NaN;
            const bool raised = (set->*entry)({hit.o.data(), hit.h.data(), hit.l.data(), hit.c.data(), hit.size(),
                                               lead, hit.size(), &fresh.rule, false, out.data()});
            if (!raised) brenzo::testing::fail(__FILE__, __LINE__, where + ": missed row " + std::to_string(at));
        }
    }
}

}  // namespace

TEST(every_kernel_set_scores_the_patterns_as_the_step) {
#define BRZ_PATTERN(name, pattern) check_kernels(#name, pattern{}, &fast::Kernels::name);
#include "core/fast/kernels/candle_pattern_list.inc"
#undef BRZ_PATTERN
    // A rule's constants reach the kernel.
    check_kernels("pattern_doji (signed)", Doji::create(true).value(), &fast::Kernels::pattern_doji);
}
