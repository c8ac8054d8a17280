// MACD: fast minus slow exponential average of the input (the MACD line), an
// exponential average of that line (signal) and their difference
// (histogram). One state serves MACD, MACDFIX, MacdHistogram and the MACD part
// of ElderImpulse.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/settled_level.hpp"
#include "core/blocks/steady_runs.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

using MacdTriple = std::array<double, 3>;  // macd, signal, histogram

struct MacdState {
    std::optional<MacdTriple> last;
    ExponentialAverage fast;
    ExponentialAverage slow;
    ExponentialAverage signal;
    InputHalt halt;  // a line of averages settled on a halt is 0.0
    std::size_t fast_period = 12;
    std::size_t slow_period = 26;
    std::size_t signal_period = 9;

    // Zeros first, then fast < slow, then MAX_PERIOD.
    static Result<MacdState> create(std::size_t fast, std::size_t slow, std::size_t signal);
    // Fixed constants 0.15 and 0.075 over seed lengths 12 and 26.
    static Result<MacdState> create_fix(std::size_t signal);

    std::optional<MacdTriple> update(double x);
    // Whole column, exact: bit-identical to update over each value.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_len);
    // Vectorised look-ahead kernel when eligible, else batch.
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_len);
    void reset();
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return slow_period + signal_period - 1; }
    bool fresh() const { return !last && fast.fresh() && slow.fresh() && signal.fresh(); }
    std::tuple<std::size_t, std::size_t, std::size_t> periods() const {
        return {fast_period, slow_period, signal_period};
    }
};

// The exact column road of the fast/slow average oscillators (the MACD
// family, APO, PPO, PpoHistogram) on their own averages, `signal` null for
// the forms without one (fast::ema_pair_exact tells the forms). Rows go
// through step(i), the class's step, until the averages are seeded and
// finite; then blocks of the kernel, which kept(line, g) follows with what
// its last row leaves beside the averages (the line and the signal value),
// and a block it refuses goes through the step. `halt` holds the input
// before, by which the kernel tells a line of averages settled on a halt
// (0.0) as the step does. The values and the state are those of the step
// row by row.
template <class Kept, class Step>
void average_pair_road(ExponentialAverage& fast, ExponentialAverage& slow, ExponentialAverage* signal, InputHalt& halt,
                       int form, const double* in, std::size_t n, double* out, Kept&& kept, Step&& step) {
    const double c[8] = {fast.alpha,
                         fast.one_minus_alpha,
                         slow.alpha,
                         slow.one_minus_alpha,
                         signal ? signal->alpha : 0.0,
                         signal ? signal->one_minus_alpha : 0.0,
                         settle_tolerance(fast.period),
                         settle_tolerance(slow.period)};
    const std::size_t width = form == 2 ? 3 : 1;
    // The slow average (the signal, where there is one) is seeded last.
    const ExponentialAverage& last = signal ? *signal : slow;
    judged_road(
        n,
        [&](std::size_t) {
            const bool due = last.seeded && is_finite(fast.value) && is_finite(slow.value) && is_finite(last.value);
            return due ? RoadAt::kernel : RoadAt::step;
        },
        [&](std::size_t i) {
            double st[5] = {fast.value, slow.value, signal ? signal->value : 0.0, 0.0, halt.previous};
            const std::size_t done = fast::ema_pair_exact(form, in + i, n - i, c, st, out + width * i);
            if (done > 0) {
                fast.value = st[0];
                slow.value = st[1];
                if (signal) signal->value = st[2];
                halt.previous = st[4];
                kept(st[3], st[2]);
            }
            return done;
        },
        [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) step(i);
        });
}

// The MACD step after the caller's finiteness test of x.
std::optional<MacdTriple> macd_step_finite(MacdState& s, double x);

// Row-major output of three values per input.
void batch_macd(MacdState& s, const double* in, std::size_t n, double* out, std::size_t out_len);
// The exact road behind batch_macd (form 2, rows of three) and MacdHistogram
// (form 3, the histogram alone).
void macd_road(MacdState& s, int form, const double* in, std::size_t n, double* out);
void macd_fast_kernel(MacdState& s, const double* in, std::size_t n, double* out, std::size_t out_len);

}  // namespace brenzo::core
