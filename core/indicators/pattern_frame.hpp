// The candlestick pattern frame: the candle measures every pattern rule is
// written in, the fixed window of recent bars, and the two pattern shapes
// built on it. A pattern supplies only its rule:
//   - CandlePattern<Rule>: the rule reads the last Rule::span bars. A one-bar
//     rule scores every candle; a longer rule scores a candle once the span - 1
//     candles before it are held, so the span-th candle is the first to answer.
//   - RangeContextPattern<Rule>: the rule judges a candle against the mean
//     range of the five candles before it.
// Every candle that reaches a rule has passed the candle rules, so its prices
// are finite, high >= low and open and close lie within [low, high].
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// The four prices of one bar and the measures of its shape. body() is signed,
// body_size() its magnitude; white is close > open, black close < open, and a
// bar with close == open is neither.
struct Bar {
    double o, h, l, c;

    Bar() = default;
    constexpr Bar(double open, double high, double low, double close) : o(open), h(high), l(low), c(close) {}
    explicit constexpr Bar(const Candle& k) : o(k.open), h(k.high), l(k.low), c(k.close) {}

    double body() const { return c - o; }
    double body_size() const { return std::fabs(c - o); }
    double range() const { return h - l; }
    double top() const { return std::fmax(o, c); }
    double bottom() const { return std::fmin(o, c); }
    double upper_shadow() const { return h - top(); }
    double lower_shadow() const { return bottom() - l; }
    bool white() const { return c > o; }
    bool black() const { return c < o; }
    // A positive range and a body of at most range × fraction (equality passes).
    bool doji(double fraction) const { return h - l > 0.0 && body_size() <= (h - l) * fraction; }
    // Where the middle of the body sits in the range: 0 at the low, 1 at the
    // high. Only for a bar with a positive range.
    double body_position() const { return (midpoint(o, c) - l) / (h - l); }
    // The sign a rule gives a bar it accepts: +1.0 for white, -1.0 otherwise.
    double colour() const { return c - o > 0.0 ? 1.0 : -1.0; }
};

// Relative equality of two prices: t × max(|a|, |b|) >= |a - b|, so two zero
// prices are equal and a zero price never equals a non-zero one.
inline bool within_tolerance(double a, double b, double t) {
    return std::fmax(std::fabs(a), std::fabs(b)) * t >= std::fabs(a - b);
}

// The two readings of a mirrored pattern: Up reads bullish (beyond(a, b) is
// a > b, reaches(a, b) a >= b, along(bar) close - open, against(bar) open -
// close, the answer +1.0), the other reading the mirror image.
template <bool Up>
struct Direction {
    static bool beyond(double a, double b) { return Up ? a > b : a < b; }
    static bool reaches(double a, double b) { return Up ? a >= b : a <= b; }
    static double along(const Bar& x) { return Up ? x.c - x.o : x.o - x.c; }
    static double against(const Bar& x) { return Up ? x.o - x.c : x.c - x.o; }
    static constexpr double sign = Up ? 1.0 : -1.0;
};

// The last N values in arrival order, oldest first; a full window drops its
// oldest entry on every push. N is a handful, so a shift costs less than a
// wrapping index.
template <class T, std::size_t N>
struct RecentWindow {
    std::array<T, N> slots{};
    std::size_t held = 0;

    bool full() const { return held == N; }
    const T& operator[](std::size_t i) const { return slots[i]; }
    void push(const T& v) {
        if (held == N) {
            for (std::size_t i = 1; i < N; ++i) slots[i - 1] = slots[i];
            slots[N - 1] = v;
        } else {
            slots[held++] = v;
        }
    }
    void clear() { held = 0; }
};

// Bars 1 (the oldest) to K (the current candle) handed to a rule.
template <std::size_t K>
using Bars = std::array<Bar, K>;

// A fixed-span pattern. Rule has `static constexpr std::size_t span` and a
// const call operator: on a Bar for span 1 (always answers a float), on
// Bars<span> otherwise (no answer until span - 1 candles are held before the
// current one). Constants of a rule (its tolerance, penetration or mode) are
// fields of the Rule value, set at construction and kept by reset.
template <class Rule>
struct CandlePattern {
    static constexpr std::size_t span = Rule::span;
    static_assert(span >= 1 && span <= 5);

    Rule rule{};
    // The last bars, oldest first, the newest in the last slot; `held` counts
    // the candles before the newest one, up to span - 1. Only the four prices
    // take part in a rule, so only they are kept.
    Bars<span> bars{};
    std::size_t held = 0;
    bool ready = false;

    static Result<CandlePattern> create() { return CandlePattern{}; }

    auto update(const Candle& c) {
        if constexpr (span == 1) {
            ready = true;
            return rule(Bar(c));
        } else {
            for (std::size_t i = 1; i < span; ++i) bars[i - 1] = bars[i];
            bars[span - 1] = Bar(c);
            if (held < span - 1) {
                ++held;
                return std::optional<double>{};
            }
            ready = true;
            return std::optional<double>(rule(bars));
        }
    }
    void reset() {
        held = 0;
        ready = false;
    }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return span; }
};

// A candle judged against the mean range of the five candles before it. Rule
// has a const call operator (bar, mean) -> score. The first five candles only
// fill the window; the sixth is the first to answer, so warmup_period is 6.
template <class Rule>
struct RangeContextPattern {
    static constexpr std::size_t context_length = 5;

    Rule rule{};
    RecentWindow<double, context_length> ranges{};
    bool ready = false;

    static Result<RangeContextPattern> create() { return RangeContextPattern{}; }

    std::optional<double> update(const Candle& c) {
        const Bar b(c);
        if (!ranges.full()) {
            ranges.push(b.range());
            return std::nullopt;
        }
        ready = true;
        // Summed afresh, oldest first, at every step: nothing drifts.
        double sum = ranges[0];
        for (std::size_t i = 1; i < context_length; ++i) sum += ranges[i];
        const double mean = sum / static_cast<double>(context_length);
        ranges.push(b.range());
        return rule(b, mean);
    }
    void reset() {
        ranges.clear();
        ready = false;
    }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return context_length + 1; }
};

}  // namespace brenzo::core
