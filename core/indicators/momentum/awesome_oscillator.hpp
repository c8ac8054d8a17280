// Awesome oscillator (fast minus slow simple mean of the median price) and the
// two classes built on it: its change over a lag, and its distance from its
// own simple mean (accelerator oscillator).
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// A difference of two running means of the same prices at most 2^-20 of
// their magnitude (a few ticks over a price of thousands: a quiet market)
// would keep in its low bits the rounding the running sums carried over from
// the motion before, a few units of 2^-53 of the price, so up to 2^-33 of the
// difference; such a difference is taken from the windows summed again, the
// same after any history.
inline constexpr double SMALL_DIFFERENCE = 0x1p-20;

// Flags of a row of two_value_mean_column.
inline constexpr std::uint8_t WINDOW_OWN = 1;  // the mean is its window's own (one value, equal values, two counted)
inline constexpr std::uint8_t COUNTED = 2;     // the mean is the counted sum's

// m.step(x[i]) for i in [0, n) on a full window, as a column: out[i] the
// answer, own[i] its flags. The running sum and its rules go by SMA's exact
// column road; the bounce rule's counts are taken only at the rows whose
// value is not a third one after a short run (a pass finds the runs of
// those), `counted` holding their means (n values of scratch). Every x[i] is
// finite, and x[-p .. -1] (p = m.period()) are readable and hold the window
// before x[0], oldest first. Values and end state are those of the steps.
void two_value_mean_column(TwoValueMean& m, const double* x, std::size_t n, double* out, std::uint8_t* own,
                           double* counted);

// The window of a running mean, oldest first, at w[0 .. period).
void unrolled_window(const RunningMean& m, double* w);

// Scratch of the column roads: a tape of the slow window before a block and
// the block's medians, each mean's column and flags, and the block's values.
struct AoColumns {
    std::size_t rows = 0;  // rows of a block
    std::vector<double> tape, fast, slow, counted, values;
    std::vector<std::uint8_t> fast_own, slow_own;

    AoColumns(std::size_t slow_period, std::size_t block_rows);
};

struct AwesomeOscillatorState {
    TwoValueMean fast_mean;  // a bounce between two prices answers its counted means
    TwoValueMean slow_mean;
    std::size_t fast, slow;

    // The common row inline: both windows full and a median that is a third
    // value after a short run of equal ones, which no rule but the running
    // sums' own and the small difference's can touch. Both means take the
    // same values, so their runs move alike and the fast mean's test serves
    // both. The others go out of line.
    [[gnu::always_inline]] std::optional<double> step(double high, double low) {
        const double m = midpoint(high, low);
        RunningMean& f = fast_mean.mean;
        RunningMean& s = slow_mean.mean;
        if (s.filled == s.period && below_burst(m) && fast_mean.pair.two.moved(m, f.equal, f.period)) [[likely]] {
            slow_mean.pair.two = fast_mean.pair.two;
            f.equal.last = m;
            f.equal.run = 1;
            s.equal = f.equal;
            f.advance_full(m);
            s.advance_full(m);
            return difference(f.sum / f.divisor(), s.sum / s.divisor());
        }
        return rule_step(m);
    }
    // The step of a median the inline test leaves: a window not yet full, a
    // repeat, a value of a bounce.
    [[gnu::noinline]] std::optional<double> rule_step(double m);
    [[gnu::always_inline]] double difference(double f, double s) const {
        const double d = f - s;
        if (std::fabs(d) <= SMALL_DIFFERENCE * (std::fabs(f) + std::fabs(s))) [[unlikely]]
            return small_difference(f, s);
        return d;
    }
    // f - s where the difference is within SMALL_DIFFERENCE of the means'
    // magnitude: each mean a running sum leaves as it is taken again from its
    // window, oldest first.
    [[gnu::cold, gnu::noinline]] double small_difference(double f, double s) const;
    void reset() {
        fast_mean.reset();
        slow_mean.reset();
    }

    // Rows [0, n) of the high and low columns, each checked as a candle
    // before it is applied (a bad row answers its error after the rows
    // before it): each(i, answer) for the rows the step takes (while the slow
    // window fills, a stretch too short for the column road, a bad row),
    // block(i, values, m) for the rows [i, i + m) the column road takes, in
    // blocks: the medians, each mean's column, their difference. Values and
    // end state are those of the steps.
    template <class Each, class Block>
    Status rows(const double* h, const double* l, std::size_t n, Each&& each, Block&& block) {
        auto steps = [&](std::size_t& i, bool warm_up) -> Status {
            for (; i < n && !(warm_up && slow_mean.ready()); ++i) {
                if (!hl_row_ok(h[i], l[i])) return hl_row_error(h[i], l[i]);
                each(i, step(h[i], l[i]));
            }
            return std::nullopt;
        };
        std::size_t i = 0;
        if (Status e = steps(i, true)) return e;
        if (i < n && column_road(n - i)) {
            AoColumns c(slow, block_rows());
            while (i < n) {
                const std::size_t m = n - i < c.rows ? n - i : c.rows;
                const std::size_t taken = column(c, h + i, l + i, m);
                if (taken) block(i, c.values.data(), taken);
                i += taken;
                if (taken < m) break;
            }
        }
        return steps(i, false);
    }
    // Whether rows left after the warm-up go by the column road: enough of
    // them to pay for its tape of the slow window, over a window it holds.
    bool column_road(std::size_t left) const { return slow <= (std::size_t{1} << 15) && left >= 64 + slow / 4; }
    std::size_t block_rows() const { return slow > 1024 ? 2 * slow : 2048; }
    // The oscillator's values of the rows of [0, m) before the first that
    // breaks a candle rule, on full windows, into c.values; answers how
    // many rows it took.
    std::size_t column(AoColumns& c, const double* h, const double* l, std::size_t m);
};

Result<AwesomeOscillatorState> awesome_oscillator_new(std::size_t fast, std::size_t slow);


struct AwesomeOscillator {
    AwesomeOscillatorState ao;

    static Result<AwesomeOscillator> create(std::size_t fast, std::size_t slow);
    std::optional<double> update(const Candle& c) { return ao.step(c.high, c.low); }
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len);
    void reset() { ao.reset(); }
    bool is_ready() const { return ao.slow_mean.ready(); }
    std::size_t warmup_period() const { return ao.slow; }
};

}  // namespace brenzo::core
