/*
 * Checks the Chaikin oscillator three ways: update against a separately written reference, batch
 * against update, and each kernel of the runnable sets against its definition or the streaming
 * step. Seeded generators build bar columns, helpers feed them through one road, and results are
 * compared by bits, except where the grouped sums of the fast tail round differently from the
 * exact road. Kernel tests first feed ten bars by update, because the kernels start from seeded
 * averages, and then pass the state as line, fast average, slow average. Tests of refused rows
 * also check that this state is left as it was.
 */
#include "core/indicators/volume/chaikin_oscillator.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;

namespace {

// Bars as parallel columns, row i being one bar. All four must keep one length, since size() asks
// the close alone. There is no open column; the close takes its place wherever a whole candle is
// needed.
struct Columns {
    std::vector<double> high, low, close, volume;
    std::size_t size() const { return close.size(); }
};

// Valid bars, a few of them flat (high = low) or closing at an extreme.
Columns random_bars(std::size_t n, unsigned seed) {
    // The generator is seeded by the argument alone, so a given n and seed give the same bars at
    // every call within a run, and a failing case can be repeated.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Columns c;
    double price = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        price += u(rng) - 0.5;
        // Rows 3, 14, 25 and so on get a zero spread, which makes high - low exactly 0 and takes
        // the zero-range branch of the money flow. Tests that plant a huge volume must avoid these
        // rows, as a flat bar would contribute no flow.
        const double spread = i % 11 == 3 ? 0.0 : u(rng) * 2.0;
        const double low = price - spread * u(rng);
        // High is built from low with the same spread that the close uses a fraction of. Rounding
        // keeps order, so low <= close <= high holds exactly and no bar is refused by accident.
        const double high = low + spread;
        const double close = i % 7 == 2 ? high : low + spread * u(rng);
        c.high.push_back(high);
        c.low.push_back(low);
        c.close.push_back(close);
        // Rows 5, 18, 31 and so on trade nothing, so the line stays where it was while the
        // averages still take a step.
        c.volume.push_back(i % 13 == 5 ? 0.0 : 1000.0 * u(rng));
    }
    return c;
}

// Rows [from, to) one at a time, advancing s. An empty answer becomes NO_VALUE, so the result can
// be compared by bits with what batch writes into its column.
std::vector<double> updates(ChaikinOscillator& s, const Columns& c, std::size_t from, std::size_t to) {
    std::vector<double> out;
    for (std::size_t i = from; i < to; ++i) {
        std::optional<double> v = s.update(Candle{c.close[i], c.high[i], c.low[i], c.close[i], c.volume[i], 0});
        out.push_back(v ? *v : NO_VALUE);
    }
    return out;
}

// Rows [from, to) in one call, advancing s. The output has exactly to - from places, and from ==
// to makes an empty batch that must also succeed.
std::vector<double> batch(ChaikinOscillator& s, const Columns& c, std::size_t from, std::size_t to) {
    std::vector<double> out(to - from);
    Status e = s.batch(c.high.data() + from, c.low.data() + from, c.close.data() + from, c.volume.data() + from,
                       to - from, out.data(), out.size());
    CHECK(!e);
    return out;
}

// Compares memory and not values: NO_VALUE matches itself although NaN != NaN, and 0.0 differs
// from -0.0. The empty case is answered first because data() of an empty vector may be null, which
// memcmp does not allow even for zero bytes.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// An independent reference: the ADL line and two exponential averages seeded
// by the mean of their first n values.
std::vector<double> reference(const Columns& c, std::size_t fast, std::size_t slow) {
    std::vector<double> out;
    double line = 0.0;
    std::vector<double> lines;
    // Recomputes the average from the first line for every row, which is quadratic but carries no
    // state that could share an error with the class. It needs at least n lines; the caller asks
    // from row slow - 1 on, and fast < slow covers the other average.
    auto ema = [&](std::size_t n, std::size_t upto) {
        const double a = 2.0 / (n + 1.0);
        // Starting from -0.0 leaves the first addend unchanged, even when it is itself -0.0;
        // starting from 0.0 would turn that sum into +0.0 and break a comparison by bits.
        double seed = -0.0;
        for (std::size_t k = 0; k < n; ++k) seed = lines[k] + seed;
        double e = seed / n;
        // The fused form rounds (1 - a) * e once and then the whole sum once. Writing it as two
        // products and an addition would round once more and could differ in the last bit.
        for (std::size_t k = n; k <= upto; ++k) e = std::fma(a, lines[k], (1.0 - a) * e);
        return e;
    };
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double r = c.high[i] - c.low[i];
        const double flow = r == 0.0 ? 0.0 : ((c.close[i] - c.low[i]) - (c.high[i] - c.close[i])) / r * c.volume[i];
        line = flow + line;
        lines.push_back(line);
        out.push_back(i + 1 < slow ? NO_VALUE : ema(fast, i) - ema(slow, i));
    }
    return out;
}

}  // namespace

// The pair (3, 0) breaks two rules, being zero and out of order, and must answer the zero error,
// so that check takes precedence. MAX_PERIOD itself is accepted and one more is refused.
TEST(chaikin_oscillator_refusals) {
    const CoreError order = CoreError::invalid_period("Chaikin Oscillator needs fast < slow");
    CHECK(ChaikinOscillator::create(3, 3).error() == order);
    CHECK(ChaikinOscillator::create(5, 3).error() == order);
    CHECK(ChaikinOscillator::create(0, 10).error() == CoreError::period_zero());
    CHECK(ChaikinOscillator::create(3, 0).error() == CoreError::period_zero());
    CHECK(ChaikinOscillator::create(1, MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(ChaikinOscillator::create(1, MAX_PERIOD).ok());
}

// The run is cut after nine bars, one short of the slow period, to see the state with a value fed
// but no answer ready. After reset the same bars must give the same bits, which shows that nothing
// of the first run survives.
TEST(chaikin_oscillator_update_matches_the_reference) {
    const Columns c = random_bars(60, 1);
    ChaikinOscillator s = ChaikinOscillator::create(3, 10).value();
    const std::vector<double> got = updates(s, c, 0, 9);
    for (double v : got) CHECK(std::isnan(v));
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
    // With periods 4 and 9 the splits hand batch a fresh object (0), one inside the fast seed (1),
    // one with only the fast average seeded (4), one just seeded in both (9), steady ones, and
    // finally no rows at all (700).
    for (std::size_t split : {0, 1, 4, 9, 10, 11, 300, 700}) {
        ChaikinOscillator a = ChaikinOscillator::create(4, 9).value();
        ChaikinOscillator b = a;
        const std::vector<double> want = updates(a, c, 0, c.size());
        std::vector<double> got = updates(b, c, 0, split);
        for (double v : batch(b, c, split, c.size())) got.push_back(v);
        CHECK(same_bits(got, want));
        CHECK_BITS(a.cumulative, b.cumulative);
        CHECK_BITS(a.fast_average.value, b.fast_average.value);
        CHECK_BITS(a.slow_average.value, b.slow_average.value);
        CHECK(a.fast_average.seed_count == b.fast_average.seed_count && b.is_ready());
    }
    ChaikinOscillator e = ChaikinOscillator::create(3, 10).value();
    // Null columns are accepted when there are no rows, and an empty batch does not count as a
    // first bar.
    CHECK(!e.batch(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0));
    CHECK(!e.has_value);
}

TEST(chaikin_oscillator_batch_checks_every_row_first) {
    Columns c = random_bars(100, 3);
    ChaikinOscillator s = ChaikinOscillator::create(3, 10).value();
    updates(s, c, 0, 20);
    const ChaikinOscillator before = s;
    // One row to plant and the message it must raise. The row with high 1, low 2 and a NaN close
    // breaks two rules and expects the finite message, so finiteness is judged before order. Row
    // 99 is the last one, so a check made while writing would already have changed the output.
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
        // 7.0 marks places that were not written: it must still stand in row 0 even when the bad
        // row comes much later.
        std::vector<double> out(d.size(), 7.0);
        Status e = s.batch(d.high.data(), d.low.data(), d.close.data(), d.volume.data(), d.size(), out.data(),
                           out.size());
        CHECK(e && *e == CoreError::invalid_candle(b.message));
        CHECK(out[0] == 7.0);
        CHECK_BITS(s.cumulative, before.cumulative);
        CHECK(s.fast_average.seed_count == before.fast_average.seed_count);
    }
    // Every refused batch ran on the same s, so continuing it beside the untouched copy would
    // reveal any change that the field checks above do not look at.
    ChaikinOscillator t = before;
    CHECK(same_bits(updates(s, c, 20, 40), updates(t, c, 20, 40)));
}

TEST(chaikin_oscillator_overflowing_line_answers_nothing_until_reset) {
    // Each planted bar closes at its high and so adds its whole volume. One brings the line to
    // about 0.75 of the largest double, still finite; the second would make it 1.5 times that,
    // which overflows at row 17.
    const double big = std::numeric_limits<double>::max() * 0.75;
    Columns c = random_bars(30, 4);
    for (std::size_t i : {16, 17}) {
        c.close[i] = c.high[i];
        c.volume[i] = big;
    }
    ChaikinOscillator s = ChaikinOscillator::create(3, 10).value();
    const std::vector<double> u = updates(s, c, 0, 30);
    CHECK(!std::isnan(u[16]));
    for (std::size_t i = 17; i < 30; ++i) CHECK(std::isnan(u[i]));
    // The averages were seeded before the overflow and are not fed afterwards, so the object still
    // reports ready although it answers nothing. Readiness alone does not promise a value.
    CHECK(s.is_ready() && !is_finite(s.cumulative));
    ChaikinOscillator b = ChaikinOscillator::create(3, 10).value();
    CHECK(same_bits(batch(b, c, 0, 30), u));
    CHECK_BITS(b.fast_average.value, s.fast_average.value);
    b.reset();
    CHECK(same_bits(updates(b, c, 0, 14), std::vector<double>(u.begin(), u.begin() + 14)));
}

// A valid bar whose high - low overflows moves the line by its place in the
// range times its volume, like any bar; the line stays finite.
TEST(chaikin_oscillator_bar_with_overflowing_range_keeps_the_line) {
    const double big = std::numeric_limits<double>::max();
    Columns c = random_bars(30, 5);
    // Here high - low is infinite, and dividing the equally infinite close - low by it would give
    // NaN. The close is at the high, so its place in the range is 1 and the bar must add 1 * 100 =
    // 100 to the line.
    c.high[12] = big;
    c.low[12] = -big;
    c.close[12] = big;
    c.volume[12] = 100.0;
    ChaikinOscillator s = ChaikinOscillator::create(3, 10).value();
    const std::vector<double> u = updates(s, c, 0, 30);
    for (std::size_t i = 9; i < 30; ++i) CHECK(!std::isnan(u[i]));
    ChaikinOscillator r = ChaikinOscillator::create(3, 10).value();
    updates(r, c, 0, 12);
    const double before = r.cumulative;
    updates(r, c, 12, 13);
    CHECK_BITS(r.cumulative, 100.0 + before);
    ChaikinOscillator b = ChaikinOscillator::create(3, 10).value();
    CHECK(same_bits(batch(b, c, 0, 30), u));
}

// ----- the fast road -----

namespace {

using brenzo::core::fast::Kernels;
using brenzo::testing::runnable_sets;

// The tail of the fast kernel written out from its definition, one value at a
// time: the line in groups of eight as two halves of grouped sums, each
// average by the closed form over the powers of w = 1 - a, the rows after the
// last group one by one; every operation rounded on its own.
struct TailReference {
    // The line and the fast and slow averages, in that order, with the two alphas below in the
    // same order. run() advances line and e, so afterwards they hold the end state that a kernel
    // must leave.
    double line, e[2];
    double a[2];

    std::vector<double> run(const Columns& c, std::size_t from) {
        const std::size_t n = c.size() - from;
        std::vector<double> flow(n), lines(n), out(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t r = from + i;
            const double range = c.high[r] - c.low[r];
            flow[i] = range == 0.0 ? 0.0 : ((c.close[r] - c.low[r]) - (c.high[r] - c.close[r])) / range * c.volume[r];
        }
        // Rows that fill whole groups of eight; for n = 23 this is 16, leaving seven rows for the
        // single steps.
        const std::size_t whole = n / 8 * 8;
        for (std::size_t g = 0; g < whole; g += 4) {
            const double* x = &flow[g];
            // Running sums of four flows: 1, 2, 3, 4 give 1, 3, 6, 10. The third and fourth are
            // paired differently from a left-to-right sum, so they may round differently from the
            // streaming line. The added 0.0 also matters, as it turns -0.0 into 0.0.
            const double p[4] = {x[0] + 0.0, (x[0] + x[1]) + 0.0, (x[0] + 0.0) + (x[1] + x[2]),
                                 (x[0] + x[1]) + (x[2] + x[3])};
            for (int k = 0; k < 4; ++k) lines[g + k] = line + p[k];
            line = line + p[3];
        }
        for (std::size_t i = whole; i < n; ++i) lines[i] = line = line + flow[i];
        std::vector<double> avg[2] = {std::vector<double>(n), std::vector<double>(n)};
        for (int m = 0; m < 2; ++m) {
            const double w = 1.0 - a[m];
            // pw[k] is w to the power k. The way each power is split into products is part of the
            // definition, since another split could round to other bits.
            double pw[9];
            pw[1] = w;
            pw[2] = w * w;
            pw[3] = w * pw[2];
            pw[4] = pw[2] * pw[2];
            pw[5] = w * pw[4];
            pw[6] = pw[2] * pw[4];
            pw[7] = pw[3] * pw[4];
            pw[8] = pw[4] * pw[4];
            double E = e[m];
            for (std::size_t g = 0; g < whole; g += 8) {
                double y[8], s[8], t[8];
                for (int k = 0; k < 8; ++k) y[k] = a[m] * lines[g + k];
                for (int h = 0; h < 8; h += 4)
                    for (int k = 0; k < 4; ++k) {
                        // Two passes weight the earlier rows of a half: s takes in one row back
                        // and t two more, so t[3] = y3 + w*y2 + w^2*y1 + w^3*y0. With a = 0.5, E =
                        // 8 and lines of 4, t is 2, 3, 3.5, 3.75 and the averages come out as 6,
                        // 5, 4.5, 4.25, as stepping would give.
                        s[h + k] = y[h + k] + w * (k >= 1 ? y[h + k - 1] : 0.0);
                        t[h + k] = s[h + k] + pw[2] * (k >= 2 ? s[h + k - 2] : 0.0);
                    }
                for (int k = 0; k < 4; ++k) avg[m][g + k] = pw[k + 1] * E + t[k];
                double u[4];
                for (int k = 0; k < 4; ++k) {
                    // The second half lacks the rows of the first, so their combined weight t[3]
                    // is carried over, decayed by one to four more steps.
                    u[k] = t[4 + k] + pw[k + 1] * t[3];
                    avg[m][g + 4 + k] = pw[5 + k] * E + u[k];
                }
                // E changes only here, because all eight rows above are expanded from the average
                // before the group. The new value is the same expression as the group's last row.
                E = pw[8] * E + u[3];
            }
            // Both products are rounded before the addition, unlike the fused step in reference(),
            // so even these single rows need not match the streaming road by bits.
            for (std::size_t i = whole; i < n; ++i) avg[m][i] = E = w * E + a[m] * lines[i];
            e[m] = E;
        }
        for (std::size_t i = 0; i < n; ++i) out[i] = avg[0][i] - avg[1][i];
        return out;
    }
};

// A seeded oscillator fed `c` up to `from` by update.
ChaikinOscillator seeded(const Columns& c, std::size_t from, std::size_t fast, std::size_t slow) {
    // `from` must be at least `slow`, or the slow average is still unseeded and its value is no
    // valid start for a kernel.
    ChaikinOscillator s = ChaikinOscillator::create(fast, slow).value();
    updates(s, c, 0, from);
    return s;
}

// Runs one set's judging tail over the rows from `from` on. The oscillator is only a source of the
// start values; the end state comes back through `state`, which needs room for three doubles. The
// -7.0 filling makes an unwritten row show up in the comparison.
std::vector<double> table_tail(const Kernels& k, ChaikinOscillator s, const Columns& c, std::size_t from,
                               double* state) {
    const std::size_t n = c.size() - from;
    std::vector<double> out(n, -7.0);
    const double alpha[2] = {s.fast_average.alpha, s.slow_average.alpha};
    state[0] = s.cumulative;
    state[1] = s.fast_average.value;
    state[2] = s.slow_average.value;
    CHECK(k.chaikin_tail_judged(c.high.data() + from, c.low.data() + from, c.close.data() + from,
                                c.volume.data() + from, n, alpha, FAST_INPUT_BOUND, state, out.data()));
    return out;
}

}  // namespace

// The judging tail over bars within the bound is its definition in every set
// this processor runs, over every length class of the groups and blocks; a
// bar beyond the bound, or an invalid one, answers false with the state as it
// came in.
TEST(chaikin_tail_judged_bodies_against_the_definition) {
    // Lengths below 8 have single rows only, 8 and 16 have no rows left over, and 9 and 23 have
    // both. The larger ones lie just around 512, then run well past it. Ten more bars are made
    // each time to seed the averages.
    for (std::size_t n : {0, 1, 7, 8, 9, 16, 23, 511, 512, 513, 520, 1030, 2000}) {
        const Columns c = random_bars(10 + n, static_cast<unsigned>(20 + n));
        const ChaikinOscillator s = seeded(c, 10, 3, 10);
        TailReference ref{s.cumulative, {s.fast_average.value, s.slow_average.value},
                          {s.fast_average.alpha, s.slow_average.alpha}};
        const std::vector<double> want = ref.run(c, 10);
        const double alpha[2] = {s.fast_average.alpha, s.slow_average.alpha};
        for (const Kernels* k : runnable_sets()) {
            double end[3];
            CHECK(same_bits(table_tail(*k, s, c, 10, end), want));
            CHECK_BITS(end[0], ref.line);
            CHECK_BITS(end[1], ref.e[0]);
            CHECK_BITS(end[2], ref.e[1]);
            // The bad bar is tried at the first, middle and last row of the tail, so a late one is
            // found after good rows have already been worked through. For n = 0 no position is in
            // range and all are skipped.
            for (std::size_t at : {std::size_t{10}, 10 + n / 2, 9 + n}) {
                if (at < 10 || at >= 10 + n) continue;
                for (int kind = 0; kind < 2; ++kind) {
                    Columns bad = c;
                    if (kind == 0) bad.volume[at] = 2e100;  // valid, beyond the bound
                    if (kind == 1) bad.low[at] = bad.high[at] + 1.0;
                    std::vector<double> out(n, -7.0);
                    double st[3] = {s.cumulative, s.fast_average.value, s.slow_average.value};
                    CHECK(!k->chaikin_tail_judged(bad.high.data() + 10, bad.low.data() + 10, bad.close.data() + 10,
                                                  bad.volume.data() + 10, n, alpha, FAST_INPUT_BOUND, st, out.data()));
                    // Only the state is checked after a refusal, not the output, which may hold
                    // rows worked out before the bad bar was met.
                    CHECK_BITS(st[0], s.cumulative);
                    CHECK_BITS(st[1], s.fast_average.value);
                    CHECK_BITS(st[2], s.slow_average.value);
                }
            }
        }
    }
}

// The exact loop is the streaming step in every set, the non-finite line and
// an overflowing range included.
TEST(chaikin_exact_bodies_are_the_streaming_step) {
    const double big = std::numeric_limits<double>::max();
    Columns c = random_bars(300, 9);
    c.high[40] = big;
    c.low[40] = -big;
    // The true place of this close in its range is (1.5 - 0.5) / 2 = 0.5, though both close - low
    // and high - low overflow. The row must still move the line by half its volume.
    c.close[40] = big * 0.5;
    for (std::size_t i : {210, 211}) {  // not flat bars: the line overflows
        c.close[i] = c.high[i];
        c.volume[i] = big;
    }
    ChaikinOscillator u = seeded(c, 10, 2, 10);
    const std::vector<double> want = updates(u, c, 10, 300);
    const ChaikinOscillator s = seeded(c, 10, 2, 10);
    for (const Kernels* k : runnable_sets()) {
        std::vector<double> out(290, -7.0);
        // The exact loop takes each alpha with its complement, fast pair first, whereas the judged
        // tail is given the two alphas alone.
        const double coef[4] = {s.fast_average.alpha, s.fast_average.one_minus_alpha, s.slow_average.alpha,
                                s.slow_average.one_minus_alpha};
        double state[3] = {s.cumulative, s.fast_average.value, s.slow_average.value};
        k->chaikin_exact(c.high.data() + 10, c.low.data() + 10, c.close.data() + 10, c.volume.data() + 10, 290,
                         coef, state, out.data());
        CHECK(same_bits(out, want));
        // Row 210 still leaves the line finite and feeds the averages; from row 211 on they stand
        // still, so the kernel has to keep the value of row 210.
        CHECK_BITS(state[1], u.fast_average.value);
        CHECK(!is_finite(state[0]));
    }
}

TEST(chaikin_oscillator_batch_fast_roads) {
    // Runs both roads from copies of one starting object, so outputs and end states differ only
    // through the road taken.
    auto fast_and_exact = [](ChaikinOscillator a, const Columns& c, std::vector<double>& fast_out,
                             std::vector<double>& exact_out, ChaikinOscillator& fast_end, ChaikinOscillator& exact_end) {
        fast_end = a;
        exact_end = a;
        fast_out.assign(c.size(), -7.0);
        exact_out.assign(c.size(), -7.0);
        CHECK(!fast_end.batch_fast(c.high.data(), c.low.data(), c.close.data(), c.volume.data(), c.size(),
                                   fast_out.data(), c.size()));
        CHECK(!exact_end.batch(c.high.data(), c.low.data(), c.close.data(), c.volume.data(), c.size(),
                               exact_out.data(), c.size()));
    };
    const ChaikinOscillator fresh = ChaikinOscillator::create(3, 10).value();
    std::vector<double> f, e;
    ChaikinOscillator fe, ee;
    // slow + 13 rows: the seed rows bit for bit, one group and five single
    // rows within a few units in the last place; the end state likewise.
    const Columns c = random_bars(23, 31);
    fast_and_exact(fresh, c, f, e, fe, ee);
    for (std::size_t i = 0; i < 10; ++i) CHECK_BITS(f[i], e[i]);
    // The answer is a difference of two averages and can lie near zero, where a purely relative
    // tolerance would be too strict; hence the added absolute term.
    for (std::size_t i = 10; i < 23; ++i) CHECK(std::fabs(f[i] - e[i]) <= 1e-9 * std::fabs(e[i]) + 1e-9);
    CHECK(fe.is_ready() && fe.fast_average.seeded && fe.slow_average.seeded && fe.has_value);
    CHECK(std::fabs(fe.slow_average.value - ee.slow_average.value) <= 1e-9 * std::fabs(ee.slow_average.value));
    // Exactly slow rows: the kernel road with an empty tail, bit for bit.
    const Columns ten = random_bars(10, 32);
    fast_and_exact(fresh, ten, f, e, fe, ee);
    CHECK(same_bits(f, e));
    CHECK_BITS(fe.fast_average.value, ee.fast_average.value);
    // Fewer than slow rows, a non-fresh object, a value beyond the input
    // bound: the exact road, bit for bit.
    const Columns long_bars = random_bars(100, 33);
    fast_and_exact(fresh, random_bars(9, 34), f, e, fe, ee);
    CHECK(same_bits(f, e));
    ChaikinOscillator once = fresh;
    updates(once, long_bars, 0, 1);
    fast_and_exact(once, long_bars, f, e, fe, ee);
    CHECK(same_bits(f, e));
    Columns beyond = long_bars;
    // One such row sends the whole batch down the exact road: the rows before it must match by
    // bits too, which the tail's rounding does not promise.
    beyond.volume[50] = 2e100;
    fast_and_exact(fresh, beyond, f, e, fe, ee);
    CHECK(same_bits(f, e));
    // An invalid row: the same error, nothing applied.
    Columns bad = long_bars;
    // The bad row lies within the first ten, where the streaming step would seed the averages.
    // has_value staying false shows that not even row 0 was applied before the check.
    bad.volume[5] = NAN;
    ChaikinOscillator b = fresh;
    std::vector<double> out(100, 7.0);
    Status err = b.batch_fast(bad.high.data(), bad.low.data(), bad.close.data(), bad.volume.data(), 100,
                              out.data(), 100);
    CHECK(err && *err == CoreError::invalid_candle("volume must be finite"));
    CHECK(!b.has_value && out[0] == 7.0);
}

namespace {

// The judging exact loop of set k from a seeded state over rows [from, n):
// its answer, the output and the state it leaves.
bool table_exact_judged(const Kernels& k, const ChaikinOscillator& s, const Columns& c, std::size_t from,
                        std::vector<double>& out, double* state) {
    const std::size_t n = c.size() - from;
    out.assign(n, -7.0);
    const double coef[4] = {s.fast_average.alpha, s.fast_average.one_minus_alpha, s.slow_average.alpha,
                            s.slow_average.one_minus_alpha};
    state[0] = s.cumulative;
    state[1] = s.fast_average.value;
    state[2] = s.slow_average.value;
    return k.chaikin_exact_judged(c.high.data() + from, c.low.data() + from, c.close.data() + from,
                                  c.volume.data() + from, n, coef, state, out.data());
}

}  // namespace

// The judging exact loop is the streaming step in every set, over valid bars
// that leave its vector lanes (an overflowing range, a -0.0 volume, a flat
// bar) at the edges of its steps of 64 rows and of its groups of four, and
// the line overflowing; a bad row anywhere answers false with the state as
// it came in.
TEST(chaikin_exact_judged_bodies_are_the_streaming_step) {
    const double big = std::numeric_limits<double>::max();
    // These count all bars, ten of which seed the averages, so the kernel sees 0, 1, 3, 63, 64,
    // 67, 128 and 290 rows.
    for (std::size_t n : {10, 11, 13, 73, 74, 77, 138, 300}) {
        Columns c = random_bars(n, static_cast<unsigned>(40 + n));
        // Less the ten seed rows these are kernel rows 0, 2, 63, 64, 65 and 127: the first rows,
        // and both sides of a 64-row boundary.
        for (std::size_t i : {10, 12, 73, 74, 75, 137}) {
            if (i >= n) continue;
            if (i % 2 == 0) {
                c.high[i] = big;
                c.low[i] = -big;
                c.close[i] = big * 0.25;
            } else {
                c.volume[i] = -0.0;
                // Flattens the next bar, or this one when it is the last. Row 74, flattened by row
                // 73, is then given the wide range in its own turn, so of the neighbours only rows
                // 76 and 138 stay flat.
                c.high[i + 1 < n ? i + 1 : i] = c.low[i + 1 < n ? i + 1 : i] = c.close[i + 1 < n ? i + 1 : i];
            }
        }
        if (n == 300)
            for (std::size_t i : {210, 211}) {
                c.close[i] = c.high[i];
                c.volume[i] = big;
            }
        ChaikinOscillator u = seeded(c, 10, 2, 10);
        const std::vector<double> want = updates(u, c, 10, n);
        const ChaikinOscillator s = seeded(c, 10, 2, 10);
        for (const Kernels* k : runnable_sets()) {
            std::vector<double> out;
            double state[3];
            CHECK(table_exact_judged(*k, s, c, 10, out, state));
            CHECK(same_bits(out, want));
            CHECK_BITS(state[0], u.cumulative);
            CHECK_BITS(state[1], u.fast_average.value);
            CHECK_BITS(state[2], u.slow_average.value);
        }
    }
    const Columns good = random_bars(200, 8);
    // One seeded state serves every case, since the earliest bad row is 10 and rows 0 to 9 are the
    // same in all of them.
    const ChaikinOscillator s = seeded(good, 10, 3, 10);
    // A bad row at 199 comes after 189 good ones, so the kernel must not have stored its progress
    // in the state by then.
    for (std::size_t at : {10, 11, 13, 73, 74, 75, 137, 199}) {
        for (int kind = 0; kind < 4; ++kind) {
            Columns c = good;
            if (kind == 0) c.close[at] = std::nan("");
            if (kind == 1) c.volume[at] = -1.0;
            if (kind == 2) c.close[at] = c.high[at] + 1.0;
            if (kind == 3) c.volume[at] = std::numeric_limits<double>::infinity();
            for (const Kernels* k : runnable_sets()) {
                std::vector<double> out;
                double state[3];
                CHECK(!table_exact_judged(*k, s, c, 10, out, state));
                CHECK_BITS(state[0], s.cumulative);
                CHECK_BITS(state[1], s.fast_average.value);
                CHECK_BITS(state[2], s.slow_average.value);
            }
        }
    }
}
