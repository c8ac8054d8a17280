// Weighted moving average: weights 1 (oldest) to n (newest) over the last n
// values. The state and step are embedded by WMA, HMA and later families.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/blocks/running_mean.hpp"
#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct WmaState {
    std::vector<double> ring;
    std::size_t period = 1;
    std::size_t head = 0;
    // The values taken, up to period; past it, a window a burst has carried
    // past the largest double, summed again in filled - period steps.
    std::size_t filled = 0;
    double weighted_sum = 0.0;
    double sum = 0.0;
    double denominator = 1.0;
    std::size_t laps_since_reseed = 0;
    LevelRun equal;  // a window of equal values answers that value
    double weight = 1.0;                // the newest value's weight, the period
    std::size_t level_from = SIZE_MAX;  // the run that makes the window level (none for a window of one)

    WmaState() = default;
    // The caller has checked the window (1 ..= MAX_PERIOD).
    explicit WmaState(std::size_t n)
        : ring(n, 0.0), period(n), denominator(((1.0 + static_cast<double>(n)) * static_cast<double>(n)) * 0.5),
          weight(static_cast<double>(n)), level_from(n > 1 ? n : SIZE_MAX) {}

    bool full() const { return filled >= period; }
    std::optional<double> value() const {
        return full() ? std::optional<double>(equal.level(weighted_sum / denominator, period)) : std::nullopt;
    }
    void reset() {
        head = 0;
        filled = 0;
        weighted_sum = 0.0;
        sum = 0.0;
        laps_since_reseed = 0;
        equal.reset();
    }
};

// Checks the window (PeriodZero, MAX_PERIOD), then builds the state.
Result<WmaState> wma_new(std::size_t period);

// After a full-window update that moved the head: the window summed again
// where a spike has left it (oldest first from the head), then the periodic
// re-sum in position order where a lap count is due.
void wma_settle(WmaState& s, bool spike);

// The full-window update of one finite input (steps of wma_sum_step once
// the window is full, without counting the equal run): answers the new
// weighted sum's quotient.
[[gnu::always_inline]] inline double wma_advance_full(WmaState& s, double x) {
    const std::size_t h = s.head;
    const double old = s.ring[h];
    s.ring[h] = x;
    s.weighted_sum = (s.weighted_sum - s.sum) + s.weight * x;
    s.sum = (s.sum - old) + x;
    const bool spike = spike_left_finite(old, s.sum);
    const bool wrap = h + 1 == s.period;
    s.head = wrap ? 0 : h + 1;
    s.laps_since_reseed += wrap;
    if (spike || s.laps_since_reseed == RESEED_LAPS) [[unlikely]] wma_settle(s, spike);
    return s.weighted_sum / s.denominator;
}

// A step other than a finite input below BURST_BOUND on a full window
// outside a burst.
std::optional<double> wma_step_filling(WmaState& s, double x);

// One input: the weighted mean once the window is full, a window of equal
// values answering that value; NaN/inf change nothing. Inline, so that a
// caller's row costs no call and its answer no trip through memory.
[[gnu::always_inline]] inline std::optional<double> wma_step(WmaState& s, double x) {
    if (!(below_burst(x) && s.filled == s.period)) [[unlikely]]
        return wma_step_filling(s, x);
    const std::size_t run = s.equal.take(x);
    const double w = wma_advance_full(s, x);
    return run >= s.level_from ? x : w;
}
// The same answering the weighted sum's quotient on an equal window too: for
// a chain whose later values are built on this average's (the class then
// tells an equal window of its own input from the run counted here).
std::optional<double> wma_sum_step(WmaState& s, double x);

// Exact column routine: the values and final state of wma_step per element.
void wma_batch_exact(WmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n);
// Vectorised column routine (fresh state, bounded input; else the exact one).
// Leaves the state rebuilt from the last `period` inputs.
void wma_fast_kernel(WmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n);

// The WMA indicator: one weighted moving average state.
struct Wma {
    WmaState st;

    static Result<Wma> create(std::size_t period);
    std::optional<double> update(double x) { return wma_step(st, x); }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        wma_batch_exact(st, in, n, out, out_n);
    }
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
        wma_fast_kernel(st, in, n, out, out_n);
    }
    void reset() { st.reset(); }
    bool is_ready() const { return st.full(); }
    std::size_t warmup_period() const { return st.period; }
    std::size_t period() const { return st.period; }
    std::optional<double> value() const { return st.value(); }
};

}  // namespace brenzo::core
