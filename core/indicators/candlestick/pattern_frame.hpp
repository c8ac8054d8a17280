// The candlestick pattern frame: the candle measures every pattern rule is
// written in, the fixed window of recent bars, and the two pattern shapes
// built on it. A pattern supplies only its rule:
//   - CandlePattern<Rule>: the rule reads the last Rule::span bars. A one-bar
//     rule scores every candle; a longer rule scores a candle once the span - 1
//     candles before it are held, so the span-th candle is the first to answer.
//   - RangeContextPattern<Rule>: the rule judges a candle against the mean
//     range of the five candles before it.
// Every candle that reaches a rule has passed the candle rules, so its prices
// are finite, high >= low and open and close lie within [low, high]. A rule
// compares two measures of its bars (bodies, shadows, ranges, their shares
// and means) through MeasureTies, so that what ties as decimals ties.
//
// A rule is written once over a value type V: double scores one candle (the
// step), Lane scores LANE_WIDTH neighbouring rows of the batch columns at once
// (the whole-column routine). Its tests answer a mask (bool, or LaneMask with
// all bits set in the lanes where the test holds) and it never branches on
// one: a chain `if (t) return a;` is written first_of(t, a, ..., otherwise),
// a single test `t ? a : b`. The lanes run the operations of the step lane by
// lane (the larger and smaller of two prices apart, which differ on a NaN
// only), so both roads give the same bits.
#pragma once
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/decimal_ties.hpp"
#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// ---- lanes ----

#if defined(__GNUC__) && !defined(__clang__)
#define BRENZO_PATTERN_LANES 1
// W rows a vector, and the masks of their tests.
template <std::size_t W>
struct LanesOf {
    typedef double value __attribute__((vector_size(8 * W)));
    typedef std::int64_t mask __attribute__((vector_size(8 * W)));
};
// Two rows a vector: the baseline instruction set's width. The kernels of
// core/fast/kernels/candle_patterns.inc take four where the set has AVX.
using Lane = LanesOf<2>::value;
using LaneMask = LanesOf<2>::mask;
using Lane4 = LanesOf<4>::value;
#else
// Compilers without vector types score one row at a time.
#define BRENZO_PATTERN_LANES 0
using Lane = double;
using LaneMask = bool;
#endif
// The rows a value of V scores.
template <class V>
inline constexpr std::size_t lanes_in = sizeof(V) / sizeof(double);
inline constexpr std::size_t LANE_WIDTH = lanes_in<Lane>;

// The value type of a mask: double for bool, the lanes of its width for a
// vector mask.
template <class M>
struct MaskValue {
    using type = double;
};
#if BRENZO_PATTERN_LANES
template <class M>
    requires(!std::is_same_v<M, bool>)
struct MaskValue<M> {
    using type = typename LanesOf<sizeof(M) / sizeof(double)>::value;
};
// Lanes of doubles, of any width.
template <class V>
concept LaneValue = !std::is_arithmetic_v<V> && std::is_same_v<V, typename LanesOf<lanes_in<V>>::value>;
#endif

// x in every lane of V.
template <class V>
[[gnu::always_inline]] inline V splat(double x) {
    if constexpr (std::is_same_v<V, double>) {
        return x;
    } else {
        V v;
        for (std::size_t k = 0; k < lanes_in<V>; ++k) v[k] = x;
        return v;
    }
}
template <class V>
[[gnu::always_inline]] inline V as_value(double x) {
    return splat<V>(x);
}
template <class V>
    requires(!std::is_same_v<V, double>)
[[gnu::always_inline]] inline V as_value(V x) {
    return x;
}

// The larger (smaller) of a and b, or the other operand when one is NaN, as
// fmax (fmin) answers; b on a tie.
[[gnu::always_inline]] inline double larger(double a, double b) { return a > b || b != b ? a : b; }
[[gnu::always_inline]] inline double smaller(double a, double b) { return a < b || b != b ? a : b; }

#if BRENZO_PATTERN_LANES
// The lanes keep the scores of rows that passed the candle rules only, and
// their rules take the larger or smaller of prices (or of their magnitudes)
// alone, never NaN: there both are a > b ? a : b (a < b ? a : b), as maxpd
// (minpd) answers in one instruction.
template <LaneValue V>
[[gnu::always_inline]] inline V larger(V a, V b) {
#if defined(__AVX__)
    if constexpr (sizeof(V) == 32) return __builtin_ia32_maxpd256(a, b);
#endif
#if defined(__SSE2__)
    if constexpr (sizeof(V) == 16) return __builtin_ia32_maxpd(a, b);
#endif
    return a > b ? a : b;
}
template <LaneValue V>
[[gnu::always_inline]] inline V smaller(V a, V b) {
#if defined(__AVX__)
    if constexpr (sizeof(V) == 32) return __builtin_ia32_minpd256(a, b);
#endif
#if defined(__SSE2__)
    if constexpr (sizeof(V) == 16) return __builtin_ia32_minpd(a, b);
#endif
    return a < b ? a : b;
}
template <LaneValue V>
[[gnu::always_inline]] inline V price_scale(V h, V l) {
    return larger(h, -l);
}
template <LaneValue V>
[[gnu::always_inline]] inline V wider(V a, V b) {
    return larger(a, b);
}
// midpoint (core/numeric.hpp) lane by lane.
template <LaneValue V>
[[gnu::always_inline]] inline V midpoint(V a, V b) {
    return magnitude(a) <= HALF_MAX && magnitude(b) <= HALF_MAX ? (a + b) * 0.5 : a * 0.5 + b * 0.5;
}
#endif

// The answer of the first test that holds, else `otherwise`: the lane form of
// `if (t1) return a1; if (t2) return a2; ... return otherwise;`.
template <class M, class A, class... Rest>
[[gnu::always_inline]] inline auto first_of(M test, A answer, Rest... rest) {
    using V = typename MaskValue<M>::type;
    if constexpr (sizeof...(Rest) == 1) return test ? as_value<V>(answer) : as_value<V>(rest...);
    else return test ? as_value<V>(answer) : first_of(rest...);
}

// ---- ties ----

// Every comparison of two measures of candles (bodies, shadows, ranges,
// shares) is one of MeasureTies (core/blocks/decimal_ties.hpp), with the
// slack of the largest price magnitude of the bars compared.

// The largest price magnitude of a bar, max(high, -low) as prices lie within
// [low, high]; its prices are never NaN, so one max instruction suffices.
[[gnu::always_inline]] constexpr double price_scale(double h, double l) { return h > -l ? h : -l; }
[[gnu::always_inline]] inline double wider(double a, double b) { return a > b ? a : b; }

// ---- bars ----

// The four prices of one bar (or of LANE_WIDTH bars, one a lane), the largest
// magnitude of its prices and the measures of its shape. body() is signed,
// body_size() its magnitude; white is close > open, black close < open, and a
// bar with close == open is neither.
template <class V>
struct BarOf {
    V o, h, l, c;

private:
    // The lanes' scale, given by the batch reader; a single bar (held in the
    // state) computes its own on demand.
    struct None {};
    [[no_unique_address]] std::conditional_t<std::is_same_v<V, double>, None, V> given;

public:
    BarOf() = default;
    constexpr BarOf(V open, V high, V low, V close) : o(open), h(high), l(low), c(close) {
        if constexpr (!std::is_same_v<V, double>) given = price_scale(high, low);
    }
    // A reader that knows the low is at least zero gives the high (the same
    // bound).
    constexpr BarOf(V open, V high, V low, V close, V largest) : o(open), h(high), l(low), c(close) {
        if constexpr (!std::is_same_v<V, double>) given = largest;
    }
    // price_scale(h, l), the scale of the tie bound of its measures.
    constexpr V scale() const {
        if constexpr (std::is_same_v<V, double>) return price_scale(h, l);
        else return given;
    }
    explicit constexpr BarOf(const Candle& k)
        requires std::is_same_v<V, double>
        : BarOf(k.open, k.high, k.low, k.close) {}

    V body() const { return c - o; }
    V body_size() const { return magnitude(c - o); }
    V range() const { return h - l; }
    // The prices of a bar that reaches a rule are never NaN: one compare
    // gives the larger (smaller) of them, as larger (smaller) would.
    V top() const {
        if constexpr (std::is_same_v<V, double>) return o > c ? o : c;
        else return larger(o, c);
    }
    V bottom() const {
        if constexpr (std::is_same_v<V, double>) return o < c ? o : c;
        else return smaller(o, c);
    }
    V upper_shadow() const { return h - top(); }
    V lower_shadow() const { return bottom() - l; }
    auto white() const { return c > o; }
    auto black() const { return c < o; }
    // The tie bound of the measures of this bar.
    [[gnu::always_inline]] MeasureTies<V> ties() const;
    // A positive range and a body of at most range × fraction (a tie passes).
    auto doji(double fraction) const { return h - l > 0.0 && ties().at_most(body_size(), (h - l) * fraction); }
    // Where the middle of the body sits in the range: 0 at the low, 1 at the
    // high. Only for a bar with a positive range.
    V body_position() const { return (midpoint(o, c) - l) / (h - l); }
    // The sign a rule gives a bar it accepts: +1.0 for white, -1.0 otherwise.
    V colour() const { return c - o > 0.0 ? 1.0 : -1.0; }
};
using Bar = BarOf<double>;

// The comparisons of MeasureTies for one row, the slack computed only where
// the plain comparison leaves the answer open: with a slack of at least
// zero, a <= b makes a <= b + slack hold, a >= b makes a + slack >= b hold
// (rounding is monotone) and a - b == 0 makes |a - b| <= slack hold, so the
// compares answer the same bits and the largest price magnitude is taken
// only near a tie. Slack is a callable answering the slack; a share test
// always takes it.
template <class Slack>
struct LazyTies {
    Slack slack;

    [[gnu::always_inline]] bool at_most(double a, double b) const { return a <= b || a <= b + slack(); }
    [[gnu::always_inline]] bool at_least(double a, double b) const { return a >= b || a + slack() >= b; }
    [[gnu::always_inline]] bool below(double a, double b) const { return !(a >= b) && a + slack() < b; }
    [[gnu::always_inline]] bool above(double a, double b) const { return !(a <= b) && a > b + slack(); }
    [[gnu::always_inline]] bool equal(double a, double b) const {
        return a - b == 0.0 || magnitude(a - b) <= slack();
    }
    [[gnu::always_inline]] bool share_above(double part, double whole, double q) const {
        return MeasureTies<double>{slack()}.share_above(part, whole, q);
    }
    [[gnu::always_inline]] bool share_below(double part, double whole, double q) const {
        return MeasureTies<double>{slack()}.share_below(part, whole, q);
    }
    [[gnu::always_inline]] bool share_at_least(double part, double whole, double q) const {
        return MeasureTies<double>{slack()}.share_at_least(part, whole, q);
    }
    [[gnu::always_inline]] bool share_at_most(double part, double whole, double q) const {
        return MeasureTies<double>{slack()}.share_at_most(part, whole, q);
    }
};
template <class Slack>
LazyTies(Slack) -> LazyTies<Slack>;

// The same comparisons where a bound of the slack is at hand: with
// 0 <= slack <= upper, a compare against `upper` that goes the other way
// than the plain one decides as the slack would (rounding is monotone), so
// the slack itself, exact() (a callable), is taken only where the two
// leave the answer open: near a tie.
template <class Exact>
struct BoundedTies {
    double upper;
    Exact exact;

    [[gnu::always_inline]] bool at_most(double a, double b) const {
        return a <= b || (!(a > b + upper) && a <= b + exact());
    }
    [[gnu::always_inline]] bool at_least(double a, double b) const {
        return a >= b || (!(a + upper < b) && a + exact() >= b);
    }
    [[gnu::always_inline]] bool below(double a, double b) const {
        return !(a >= b) && (a + upper < b || a + exact() < b);
    }
    [[gnu::always_inline]] bool above(double a, double b) const {
        return !(a <= b) && (a > b + upper || a > b + exact());
    }
    [[gnu::always_inline]] bool equal(double a, double b) const {
        return a - b == 0.0 || (!(magnitude(a - b) > upper) && magnitude(a - b) <= exact());
    }
};
template <class Exact>
BoundedTies(double, Exact) -> BoundedTies<Exact>;

// The tie bound of measures drawn from several bars.
template <class V, class... More>
[[gnu::always_inline]] inline MeasureTies<V> ties(const BarOf<V>& first, const More&... more) {
    V m = first.scale();
    ((m = wider(m, more.scale())), ...);
    return {m * MEASURE_TIE};
}
// The same bound for a rule whose compares the plain comparison mostly
// decides: LazyTies for one row (it reads the bars, so it lives within the
// rule), MeasureTies for the lanes.
template <class V, class... More>
[[gnu::always_inline]] inline auto ties_on_demand(const BarOf<V>& first, const More&... more) {
    if constexpr (std::is_same_v<V, double>)
        return LazyTies{[&first, &... more = more]() [[gnu::always_inline]] { return ties(first, more...).slack; }};
    else
        return ties(first, more...);
}
// The same with the slack's maximum inlined where a compare takes it: for a
// rule whose step the compiler would otherwise join to a call of it, the
// bars it reads set up for the call on every row. (Inlined in every rule,
// it would leave others' steps out of line.)
template <class V, class... More>
[[gnu::always_inline]] inline auto ties_on_demand_inlined(const BarOf<V>& first, const More&... more) {
    if constexpr (std::is_same_v<V, double>)
        return LazyTies{[&first, &... more = more]() __attribute__((always_inline)) {
            return ties(first, more...).slack;
        }};
    else
        return ties(first, more...);
}
template <class V>
[[gnu::always_inline]] inline MeasureTies<V> BarOf<V>::ties() const {
    return brenzo::core::ties(*this);
}

// Relative equality of two prices: t × max(|a|, |b|) >= |a - b| (a tie within
// the bound of ties() counting as within), so two zero prices are equal and a
// zero price never equals a non-zero one.
template <class V>
[[gnu::always_inline]] inline auto within_tolerance(V a, V b, double t) {
    const V m = larger(magnitude(a), magnitude(b));
    return m * t + m * MEASURE_TIE >= magnitude(a - b);
}

// The two readings of a mirrored pattern: Up reads bullish (beyond(a, b) is
// a > b, reaches(a, b) a >= b, along(bar) close - open, against(bar) open -
// close, the answer +1.0), the other reading the mirror image.
template <bool Up>
struct Direction {
    template <class V>
    static auto beyond(V a, V b) {
        if constexpr (Up) return a > b;
        else return a < b;
    }
    template <class V>
    static auto reaches(V a, V b) {
        if constexpr (Up) return a >= b;
        else return a <= b;
    }
    template <class V>
    static V along(const BarOf<V>& x) {
        return Up ? x.c - x.o : x.o - x.c;
    }
    template <class V>
    static V against(const BarOf<V>& x) {
        return Up ? x.o - x.c : x.c - x.o;
    }
    static constexpr double sign = Up ? 1.0 : -1.0;
};

// Bars 1 (the oldest) to K (the current candle) handed to a rule.
template <class V, std::size_t K>
using BarsOf = std::array<BarOf<V>, K>;
template <std::size_t K>
using Bars = BarsOf<double, K>;

// Two bars with their ranges and the tie bound of their measures: where most
// two-bar rules start.
template <class V>
struct TwoBars {
    const BarOf<V>& b1;
    const BarOf<V>& b2;
    V r1, r2;
    MeasureTies<V> t;
};
template <class V>
[[gnu::always_inline]] inline TwoBars<V> two_bars(const BarsOf<V, 2>& b) {
    return {b[0], b[1], b[0].range(), b[1].range(), ties(b[0], b[1])};
}

// ---- the batch columns ----

// The columns open, high, low, close of a pattern's batch, in that order.
struct PriceColumns {
    const double *o, *h, *l, *c;
    std::size_t n;

    explicit PriceColumns(const std::array<std::span<const double>, 4>& cols)
        : o(cols[0].data()), h(cols[1].data()), l(cols[2].data()), c(cols[3].data()), n(cols[0].size()) {}
    explicit PriceColumns(const fast::PatternBlock& b) : o(b.o), h(b.h), l(b.l), c(b.c), n(b.n) {}

    template <class V>
    [[gnu::always_inline]] static V at(const double* p) {
        if constexpr (std::is_same_v<V, double>) {
            return *p;
        } else {
            V v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
    }
    // Row i (rows i to i + lanes_in<V> - 1 for lanes). LowsClear: the reader
    // knows the low is at least zero, so the largest price magnitude is the
    // high.
    template <class V, bool LowsClear = false>
    [[gnu::always_inline]] BarOf<V> bar(std::size_t i) const {
        const V high = at<V>(h + i);
        if constexpr (LowsClear) return BarOf<V>(at<V>(o + i), high, at<V>(l + i), at<V>(c + i), high);
        else return BarOf<V>(at<V>(o + i), high, at<V>(l + i), at<V>(c + i));
    }
    // Rows first to first + K - 1, oldest first.
    template <class V, std::size_t K, bool LowsClear = false>
    [[gnu::always_inline]] BarsOf<V, K> bars(std::size_t first) const {
        return [&]<std::size_t... J>(std::index_sequence<J...>) {
            return BarsOf<V, K>{bar<V, LowsClear>(first + J)...};
        }(std::make_index_sequence<K>{});
    }
    // Whether the sign bit of every low of rows [from, to) is clear.
    bool lows_clear(std::size_t from, std::size_t to) const {
        std::uint64_t bits = 0;
        for (std::size_t k = from; k < to; ++k) bits |= std::bit_cast<std::uint64_t>(l[k]);
        return bits >> 63 == 0;
    }
    Candle candle(std::size_t i) const { return Candle{o[i], h[i], l[i], c[i], 0.0, 0}; }
    // The candle rules' verdict on row i, with their text.
    Status error(std::size_t i) const { return candle_check(o[i], h[i], l[i], c[i], 0.0); }
};

// Whether the candle rules hold for a row of the columns (volume 0): every
// test fails on a NaN, and an infinity in open or close would need one in
// high or low, so the order tests and a finite high and low decide.
[[gnu::always_inline]] inline bool candle_rules_hold(const Bar& x) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    return ((x.l <= x.o) & (x.l <= x.c)) & ((x.o <= x.h) & (x.c <= x.h)) & ((x.h < INF) & (x.l > -INF));
}
#if BRENZO_PATTERN_LANES
// A test of rows that may raise false alarms but misses no failing row, cheap
// enough to fold into the scoring pass, and made of the measures most rules
// take of their newest bar (the compiler shares them): the two shadows have
// no sign bit set (with finite prices, an open or close outside [low, high]
// makes one negative), and the sum of range + body over the rows stays finite
// (a NaN or an infinity in any price makes it NaN or infinite). A zero of the
// wrong sign or a sum past the largest double only costs the exact test of
// the block's rows. With watch_low, a low with its sign bit set raises it too.
template <class V>
struct RowsMayFailOf {
    using M = decltype(V{} < V{});
    M signs{};
    V sum{};

    template <bool WatchLow = false>
    [[gnu::always_inline]] void add(const BarOf<V>& x) {
        signs |= (M)x.upper_shadow() | (M)x.lower_shadow();
        if constexpr (WatchLow) signs |= (M)x.l;
        sum += x.range() + x.body();
    }
    [[gnu::always_inline]] bool raised() const {
        const M finite = (M)(sum - sum);
        std::int64_t any = 0, nonzero = 0;
        for (std::size_t k = 0; k < lanes_in<V>; ++k) any |= signs[k], nonzero |= finite[k];
        return (any < 0) | (nonzero != 0);
    }
};
using RowsMayFail = RowsMayFailOf<Lane>;
#endif

// How a score reads the bars of a row it scores: V one row (double) or
// lanes_in<V> rows; lows_clear where every low the row reads is at least
// zero (PriceColumns::bar).
template <class V, bool LowsClear = false>
struct Reading {
    using value = V;
    static constexpr bool lows_clear = LowsClear;
};

// Rows [from, to) scored into out, lanes_in<V> at a time under RowsMayFail
// (watching the lows where the reading takes them as clear), the rows past
// the last whole vector one by one under the exact test; answers whether a
// test raised. Everything it calls is inlined into its caller.
template <class V, bool LowsClear, class Score>
[[gnu::always_inline]] inline bool score_block(const PriceColumns p, std::size_t from, std::size_t to, double* out,
                                               const Score& score) {
    bool raised = false;
    std::size_t j = from;
#if BRENZO_PATTERN_LANES
    if constexpr (!std::is_same_v<V, double>) {
        RowsMayFailOf<V> check;
        for (; to - j >= lanes_in<V>; j += lanes_in<V>) {
            check.template add<LowsClear>(p.bar<V, LowsClear>(j));
            const V v = score(Reading<V, LowsClear>{}, j);
            std::memcpy(out + j, &v, sizeof v);
        }
        raised = check.raised();
    }
#endif
    for (; j < to; ++j) {
        raised |= !candle_rules_hold(p.bar<double>(j));
        out[j] = score(Reading<double>{}, j);
    }
    return raised;
}

// The kernel that scores a pattern's blocks (core/fast/kernel_list.inc), or
// null where the pattern has none: each pattern's header names its own.
using PatternKernel = bool (*fast::Kernels::*)(const fast::PatternBlock&);
template <class Pattern>
inline constexpr PatternKernel pattern_kernel = nullptr;

// Rows [from, p.n), each checked by the candle rules, then scored by
// score(Reading<V>{}, i) from the columns alone (the rows before `from` have
// passed; a row reads the `back` rows before it) into out[i]; answers the
// first row that fails, or p.n. Rows scored before a failing one stand.
// Blocks of rows are scored by the kernel of the process's instruction set
// (the lanes of its width) where the pattern has one, else here in the
// baseline's lanes, under RowsMayFail, and a block that raises it is tested
// row by row (rows after a failing one are scored too, and dropped). Where
// the lows before a block are clear the block is read so (most prices are
// positive: a bar's scale is then its high), and a low of the block with its
// sign bit set raises the test, which then scores the block again as any
// bars. `rule` is the rule the kernel scores by; Kernel, its entry.
template <PatternKernel Kernel, class Score, class Rule>
[[gnu::flatten]] std::size_t score_columns(const PriceColumns p, std::size_t from, std::size_t back, double* out,
                                           const Score score, const Rule& rule) {
    const std::size_t n = p.n;
    constexpr std::size_t BLOCK = 512;
    const auto block = [&](std::size_t i, std::size_t stop, bool clear) {
        if constexpr (Kernel != nullptr)
            return (fast::active_kernels().*Kernel)(
                fast::PatternBlock{p.o, p.h, p.l, p.c, p.n, i, stop, &rule, clear, out});
        else
            return clear ? score_block<Lane, true>(p, i, stop, out, score)
                         : score_block<Lane, false>(p, i, stop, out, score);
    };
    for (std::size_t i = from; i < n;) {
        const std::size_t stop = n - i < BLOCK ? n : i + BLOCK;
        const bool clear = p.lows_clear(i - back, i);
        if (block(i, stop, clear)) [[unlikely]] {
            for (std::size_t k = i; k < stop; ++k)
                if (!candle_rules_hold(p.bar<double>(k))) return k;
            if (clear) block(i, stop, false);
        }
        i = stop;
    }
    return n;
}

// The whole-column routine of both pattern shapes: the first `lead` rows
// (which may reach back into the state held) by the step, the others by
// score_columns; once a row past the lead is scored, every row before `end`
// was, so `settle(end)` sets the state from the columns' last rows. Answers
// the error of the first failing row, the rows before it applied.
template <class Pattern, class Score, class Settle>
Status pattern_batch(Pattern& self, const PriceColumns p, double* out, std::size_t out_len, std::size_t lead,
                     const Score score, Settle&& settle) {
    assert_batch_lengths(p.n, out_len);
    const std::size_t head = p.n < lead ? p.n : lead;
    for (std::size_t i = 0; i < head; ++i) {
        if (Status e = p.error(i)) return e;
        put_answer(out + i, self.update(p.candle(i)));
    }
    const std::size_t end = score_columns<pattern_kernel<Pattern>>(p, head, lead, out, score, self.rule);
    if (end > head) {
        self.ready = true;
        settle(end);
    }
    return end < p.n ? p.error(end) : std::nullopt;
}

// ---- the two pattern shapes ----

// The score of row i of the columns by a pattern shape's static score (the
// batch's and the kernels' reading).
template <class Shape>
struct ColumnScore {
    typename Shape::rule_type rule;
    PriceColumns p;
    template <class R>
    [[gnu::always_inline]] auto operator()(R, std::size_t i) const {
        return Shape::template score<typename R::value, R::lows_clear>(rule, p, i);
    }
};

// A fixed-span pattern. Rule has `static constexpr std::size_t span` and a
// const call operator template over V: on a BarOf<V> for span 1 (always
// answers a value), on BarsOf<V, span> otherwise (no answer until span - 1
// candles are held before the current one). Constants of a rule (its
// tolerance, penetration or mode) are fields of the Rule value, set at
// construction and kept by reset.
template <class Rule>
struct CandlePattern {
    using rule_type = Rule;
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

    // Everything the rule calls is inlined into the step (the tie tests
    // branch around their slack, which the compiler would otherwise leave in
    // calls of the rules' shared tests).
    [[gnu::always_inline, gnu::flatten]] auto update(const Candle& c) {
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
    // The score of row i of the columns, the rule reading the span rows up
    // to it (the kernels' too).
    template <class V, bool LowsClear>
    [[gnu::always_inline]] static V score(const Rule& rule, const PriceColumns& p, std::size_t i) {
        if constexpr (span == 1) return rule(p.bar<V, LowsClear>(i));
        else return rule(p.bars<V, span, LowsClear>(i + 1 - span));
    }
    using Score = ColumnScore<CandlePattern>;
    // The whole-column routine over the columns open, high, low, close: the
    // first span - 1 rows (which may reach back into the bars held) by the
    // step, the others scored from the columns alone, in the lanes of the
    // process's kernel set, with the candle rules tested on the way; the bars
    // are set from the last rows at the end, or before the error of a failing
    // row. Rows scored side by side outrun the frame's row loop
    // (benchmarks/bench_candlestick.py).
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        const PriceColumns p(cols);
        return pattern_batch(*this, p, out, out_len, span - 1, Score{rule, p}, [&](std::size_t end) {
            if constexpr (span > 1)
                for (std::size_t j = 0; j < span; ++j) bars[j] = p.bar<double>(end - span + j);
        });
    }
    void reset() {
        held = 0;
        ready = false;
    }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return span; }
};

// A candle judged against the mean range of the five candles before it. Rule
// has a const call operator template (BarOf<V>, V mean, ties) -> score, the
// ties (MeasureTies or LazyTies) those of the six candles. The first five
// candles only fill the window; the sixth is the first to answer.
template <class Rule>
struct RangeContextPattern {
    using rule_type = Rule;
    static constexpr std::size_t context_length = 5;

    Rule rule{};
    // The range of each of the last five candles, oldest first, and the
    // largest price magnitude of its prices, for the ties; a step moves them
    // down by one. `bound` is at least the largest of those magnitudes: a
    // step raises it to its candle's, and lowers it to the exact largest
    // where its ties took that, so a magnitude that has left keeps it high
    // only until the ties next need the exact slack. `held` counts the
    // candles held, up to five.
    struct Held {
        double range, scale;
    };
    std::array<Held, context_length> recent{};
    double bound = 0.0;
    std::size_t held = 0;
    bool ready = false;

    static Result<RangeContextPattern> create() { return RangeContextPattern{}; }

    // The range and scale of the i-th candle held, the oldest first.
    double range_held(std::size_t i) const { return recent[i].range; }
    double scale_held(std::size_t i) const { return recent[i].scale; }

    [[gnu::always_inline, gnu::flatten]] std::optional<double> update(const Candle& c) {
        const Bar b(c);
        const Held now{b.range(), b.scale()};
        double upper = wider(bound, now.scale);
        if (held < context_length) {
            recent[held] = now;
            bound = upper;
            ++held;
            return std::nullopt;
        }
        ready = true;
        // Summed afresh, oldest first, at every step: nothing drifts.
        const auto& w = recent;
        double sum = w[0].range;
        for (std::size_t i = 1; i < context_length; ++i) sum += w[i].range;
        const double mean = sum / static_cast<double>(context_length);
        // The exact slack: the largest magnitude of the six candles, which
        // then bounds the five held after this step.
        const auto exact = [&]() __attribute__((always_inline)) {
            upper = wider(wider(wider(now.scale, w[0].scale), wider(w[1].scale, w[2].scale)),
                          wider(w[3].scale, w[4].scale));
            return upper * MEASURE_TIE;
        };
        const double score = rule(b, mean, BoundedTies{upper * MEASURE_TIE, exact});
        for (std::size_t i = 1; i < context_length; ++i) recent[i - 1] = recent[i];
        recent[context_length - 1] = now;
        bound = upper;
        return score;
    }
    // The score of row i of the columns: the mean of the five ranges before
    // it, summed in the step's order (the kernels' too).
    template <class V, bool LowsClear>
    [[gnu::always_inline]] static V score(const Rule& rule, const PriceColumns& p, std::size_t i) {
        const std::size_t first = i - context_length;
        const BarOf<V> b = p.bar<V, LowsClear>(i);
        BarOf<V> x = p.bar<V, LowsClear>(first);
        V sum = x.range(), m = wider(b.scale(), x.scale());
        for (std::size_t k = 1; k < context_length; ++k) {
            x = p.bar<V, LowsClear>(first + k);
            sum += x.range();
            m = wider(m, x.scale());
        }
        return rule(b, sum / static_cast<double>(context_length), MeasureTies<V>{m * MEASURE_TIE});
    }
    using Score = ColumnScore<RangeContextPattern>;
    // The whole-column routine over open, high, low, close: the first five
    // rows by the step, the others scored from the columns alone (the mean of
    // the five ranges before, summed in the step's order), as CandlePattern,
    // for the same gain over the frame's row loop.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        const PriceColumns p(cols);
        return pattern_batch(
            *this, p, out, out_len, context_length, Score{rule, p},
            [&](std::size_t end) {
                bound = 0.0;
                for (std::size_t k = 0; k < context_length; ++k) {
                    const Bar x = p.bar<double>(end - context_length + k);
                    recent[k] = {x.range(), x.scale()};
                    bound = wider(bound, recent[k].scale);
                }
                held = context_length;
            });
    }
    void reset() {
        held = 0;
        bound = 0.0;
        ready = false;
    }
    bool is_ready() const { return ready; }
    // Not the index of the first value: the candles of context, 5; the
    // first score comes with the sixth candle.
    std::size_t warmup_period() const { return context_length; }
};

}  // namespace brenzo::core
