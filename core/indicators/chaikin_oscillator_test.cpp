/*
 * Checks the Chaikin oscillator by running generated bars through update and batch and comparing
 * the results bit for bit, with each other and with a separately written reference. The helpers
 * take a half-open row range and a live oscillator, so a test can stop, inspect or copy the state
 * and then carry on. The remaining tests cover refused periods, refused rows, an overflowing line
 * and an overflowing bar range.
 */
#include "core/indicators/chaikin_oscillator.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {

struct Columns {
    std::vector<double> high, low, close, volume;
    std::size_t size() const { return close.size(); }
};

// Valid bars, a few of them flat (high = low) or closing at an extreme.
Columns random_bars(std::size_t n, unsigned seed) {
    // A fixed seed makes each run repeat the same bars; adding or dropping a draw in the loop
    // shifts the bars that follow.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Columns c;
    double price = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        price += u(rng) - 0.5;
        // Zero spread makes high, low and close equal, which exercises the zero-range case.
        const double spread = i % 11 == 3 ? 0.0 : u(rng) * 2.0;
        const double low = price - spread * u(rng);
        const double high = low + spread;
        const double close = i % 7 == 2 ? high : low + spread * u(rng);
        c.high.push_back(high);
        c.low.push_back(low);
        c.close.push_back(close);
        c.volume.push_back(i % 13 == 5 ? 0.0 : 1000.0 * u(rng));
    }
    return c;
}

std::vector<double> updates(ChaikinOscillator& s, const Columns& c, std::size_t from, std::size_t to) {
    std::vector<double> out;
    for (std::size_t i = from; i < to; ++i) {
        // The close doubles as the open, so the open adds no constraint of its own.
        std::optional<double> v = s.update(Candle{c.close[i], c.high[i], c.low[i], c.close[i], c.volume[i], 0});
        // A missing value becomes NO_VALUE so that the output lines up row for row with a batch.
        out.push_back(v ? *v : NO_VALUE);
    }
    return out;
}

std::vector<double> batch(ChaikinOscillator& s, const Columns& c, std::size_t from, std::size_t to) {
    std::vector<double> out(to - from);
    Status e = s.batch(c.high.data() + from, c.low.data() + from, c.close.data() + from, c.volume.data() + from,
                       to - from, out.data(), out.size());
    CHECK(!e);
    return out;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    // Comparing bytes lets identical NaN rows match, which == would refuse, and tells 0.0 from
    // -0.0.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// An independent reference: the ADL line and two exponential averages seeded
// by the mean of their first n values.
std::vector<double> reference(const Columns& c, std::size_t fast, std::size_t slow) {
    std::vector<double> out;
    double line = 0.0;
    std::vector<double> lines;
    // Recomputes the average from the first line value on each call, so no running state can hide
    // a mistake. It needs at least n lines, since the seed reads lines[0] to lines[n - 1].
    auto ema = [&](std::size_t n, std::size_t upto) {
        const double a = 2.0 / (n + 1.0);
        double seed = -0.0;
        for (std::size_t k = 0; k < n; ++k) seed = lines[k] + seed;
        double e = seed / n;
        // The fused step rounds once; a separate multiply and add could differ in the last bit and
        // fail the bitwise comparison.
        for (std::size_t k = n; k <= upto; ++k) e = std::fma(a, lines[k], (1.0 - a) * e);
        return e;
    };
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double r = c.high[i] - c.low[i];
        // With high 12, low 10, close 11.5 and volume 100 the flow is (1.5 - 0.5) / 2 * 100 = 50.
        // A flat bar adds nothing instead of dividing by zero.
        const double flow = r == 0.0 ? 0.0 : ((c.close[i] - c.low[i]) - (c.high[i] - c.close[i])) / r * c.volume[i];
        line = flow + line;
        lines.push_back(line);
        // The first value falls on row slow - 1; as fast < slow, the fast average has its seed by
        // then too.
        out.push_back(i + 1 < slow ? NO_VALUE : ema(fast, i) - ema(slow, i));
    }
    return out;
}

}  // namespace

TEST(chaikin_oscillator_refusals) {
    const CoreError order = CoreError::invalid_period("Chaikin Oscillator needs fast < slow");
    CHECK(ChaikinOscillator::create(3, 3).error() == order);
    CHECK(ChaikinOscillator::create(5, 3).error() == order);
    CHECK(ChaikinOscillator::create(0, 10).error() == CoreError::period_zero());
    // These periods are also out of order, so this pins the zero check as the one that reports
    // first.
    CHECK(ChaikinOscillator::create(3, 0).error() == CoreError::period_zero());
    CHECK(ChaikinOscillator::create(1, MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(ChaikinOscillator::create(1, MAX_PERIOD).ok());
}

TEST(chaikin_oscillator_update_matches_the_reference) {
    const Columns c = random_bars(60, 1);
    ChaikinOscillator s = ChaikinOscillator::create(3, 10).value();
    const std::vector<double> got = updates(s, c, 0, 9);
    for (double v : got) CHECK(std::isnan(v));
    // has_value is already set during warmup, so it must not be read as readiness.
    CHECK(!s.is_ready() && s.has_value);
    std::vector<double> all = got;
    for (double v : updates(s, c, 9, 60)) all.push_back(v);
    CHECK(s.is_ready() && s.warmup_period() == 10);
    CHECK(same_bits(all, reference(c, 3, 10)));
    s.reset();
    CHECK(!s.is_ready() && !s.has_value && s.fast_average.fresh() && s.slow_average.fresh());
    CHECK(same_bits(updates(s, c, 0, 60), all));
}

TEST(chaikin_oscillator_batch_is_update_bit_for_bit) {
    const Columns c = random_bars(700, 2);
    // With periods 4 and 9, the splits fall before, at and just after the ends of the two seeds; 0
    // is batch alone and 700 leaves the batch no rows.
    for (std::size_t split : {0, 1, 4, 9, 10, 11, 300, 700}) {
        ChaikinOscillator a = ChaikinOscillator::create(4, 9).value();
        ChaikinOscillator b = a;
        const std::vector<double> want = updates(a, c, 0, c.size());
        std::vector<double> got = updates(b, c, 0, split);
        for (double v : batch(b, c, split, c.size())) got.push_back(v);
        CHECK(same_bits(got, want));
        // Equal outputs could still hide diverging state, so the line and both averages are
        // compared as well.
        CHECK_BITS(a.cumulative, b.cumulative);
        CHECK_BITS(a.fast_average.value, b.fast_average.value);
        CHECK_BITS(a.slow_average.value, b.slow_average.value);
        CHECK(a.fast_average.seed_count == b.fast_average.seed_count && b.is_ready());
    }
    ChaikinOscillator e = ChaikinOscillator::create(3, 10).value();
    // An empty batch accepts null pointers and leaves the state untouched.
    CHECK(!e.batch(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0));
    CHECK(!e.has_value);
}

TEST(chaikin_oscillator_batch_checks_every_row_first) {
    Columns c = random_bars(100, 3);
    ChaikinOscillator s = ChaikinOscillator::create(3, 10).value();
    updates(s, c, 0, 20);
    // Snapshot of a warmed-up state that every refused batch below must leave unchanged.
    const ChaikinOscillator before = s;
    struct Bad {
        std::size_t row;
        double high, low, close, volume;
        const char* message;
    } cases[] = {
        {5, 1, 1, 1, NAN, "volume must be finite"},
        {50, 1, 2, 1, 1, "high must be >= low"},
        {50, 1, 2, NAN, 1, "open, high, low, close must all be finite"},
        {99, 1, 0, 2, 1, "high must be >= open and >= close"},
        {60, 2, 1, 0.5, 1, "low must be <= open and <= close"},
        {70, 2, 1, 1.5, -1, "volume must be non-negative"},
    };
    for (const Bad& b : cases) {
        Columns d = c;
        d.high[b.row] = b.high;
        d.low[b.row] = b.low;
        d.close[b.row] = b.close;
        d.volume[b.row] = b.volume;
        std::vector<double> out(d.size(), 7.0);
        Status e = s.batch(d.high.data(), d.low.data(), d.close.data(), d.volume.data(), d.size(), out.data(),
                           out.size());
        CHECK(e && *e == CoreError::invalid_candle(b.message));
        // Row 0 is valid in every case, yet its filler must survive: nothing is written before all
        // rows pass.
        CHECK(out[0] == 7.0);
        CHECK_BITS(s.cumulative, before.cumulative);
        CHECK(s.fast_average.seed_count == before.fast_average.seed_count);
    }
    ChaikinOscillator t = before;
    // After all the refusals the oscillator must continue exactly like the untouched copy.
    CHECK(same_bits(updates(s, c, 20, 40), updates(t, c, 20, 40)));
}

TEST(chaikin_oscillator_overflowing_line_answers_nothing_until_reset) {
    const double big = std::numeric_limits<double>::max() * 0.75;
    Columns c = random_bars(30, 4);
    // Closing at the high adds the full volume to the line: the first bar takes it to about 0.75
    // of the largest double, the second past the limit to infinity.
    for (std::size_t i : {16, 17}) {
        c.close[i] = c.high[i];
        c.volume[i] = big;
    }
    ChaikinOscillator s = ChaikinOscillator::create(3, 10).value();
    const std::vector<double> u = updates(s, c, 0, 30);
    CHECK(!std::isnan(u[16]));
    for (std::size_t i = 17; i < 30; ++i) CHECK(std::isnan(u[i]));
    // Readiness stays true after the overflow, so it does not promise a value.
    CHECK(s.is_ready() && !is_finite(s.cumulative));
    ChaikinOscillator b = ChaikinOscillator::create(3, 10).value();
    CHECK(same_bits(batch(b, c, 0, 30), u));
    CHECK_BITS(b.fast_average.value, s.fast_average.value);
    b.reset();
    // The first 14 rows lie before the overflow, so matching them shows that reset clears the
    // infinite line.
    CHECK(same_bits(updates(b, c, 0, 14), std::vector<double>(u.begin(), u.begin() + 14)));
}

// A valid bar whose high - low overflows moves the line by its place in the
// range times its volume, like any bar; the line stays finite.
TEST(chaikin_oscillator_bar_with_overflowing_range_keeps_the_line) {
    const double big = std::numeric_limits<double>::max();
    Columns c = random_bars(30, 5);
    // high - low overflows to infinity here, and dividing by it directly would give NaN. The close
    // sits at the high, so the bar's place in the range is exactly 1 and its flow is 100.
    c.high[12] = big;
    c.low[12] = -big;
    c.close[12] = big;
    c.volume[12] = 100.0;
    ChaikinOscillator s = ChaikinOscillator::create(3, 10).value();
    const std::vector<double> u = updates(s, c, 0, 30);
    for (std::size_t i = 9; i < 30; ++i) CHECK(!std::isnan(u[i]));
    ChaikinOscillator r = ChaikinOscillator::create(3, 10).value();
    // Stops just before the wide bar so that its effect on the line can be read on its own.
    updates(r, c, 0, 12);
    const double before = r.cumulative;
    updates(r, c, 12, 13);
    CHECK_BITS(r.cumulative, 100.0 + before);
    ChaikinOscillator b = ChaikinOscillator::create(3, 10).value();
    CHECK(same_bits(batch(b, c, 0, 30), u));
}
