// Chande momentum oscillator over a window of n price changes:
// 100 * (gains - losses) / (gains + losses). Shared by CMO and VIDYA.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// One price change split into its positive and negative parts.
struct CmoMove {
    double gain;
    double loss;
};

// The gain and loss sums are plain running sums: the answers depend on their
// exact rounding history. The exceptions: a window without gains (or without
// losses) sums them to exactly zero, whatever the running sum has kept, so a
// flat stretch answers 0.0 (told by the newest changes in a row without a
// gain, or without a loss: none when they are all of the window);
// and a sum that has become infinite or NaN (an overflowing change, or a
// window whose gains overflow) is recomputed from the window once per lap
// until it is finite again, so the oscillator recovers once the overflowing
// changes have left the window; and the sums are rebuilt as the windowed
// sums are (SumCheck), so a finite spike that has left the window counts no
// more, and at once where a sum has gone below zero, so the oscillator stays
// within its bounds, or where a spike has left a sum whose window still
// holds a gain (or a loss) (spike_left, core/blocks/spike.hpp): from that
// row on it counts no more.
struct CmoState {
    std::optional<double> prev;   // last accepted input
    std::optional<double> last;   // last value answered
    Ring<CmoMove> pairs;          // the last n changes, oldest first
    std::size_t period = 1;
    double gain_sum = 0.0;
    double loss_sum = 0.0;
    std::size_t overflow_steps = 0;  // steps taken while a sum is not finite
    std::size_t gainless = 0;        // the newest changes in a row without a gain (at most period)
    std::size_t lossless = 0;        // the newest changes in a row without a loss (at most period)
    SumCheck check;
    double share = 0.0;              // SPIKE_SHARE, or 0 for a window of one change (no spike rule)

    CmoState() = default;
    // The caller has validated n (n >= 1).
    explicit CmoState(std::size_t n) : pairs(n), period(n), check(n), share(n > 1 ? SPIKE_SHARE : 0.0) {}

    std::optional<double> step(double x);
    bool ready() const { return last.has_value(); }
    void reset();

    // A new change enters the window (the sums are the caller's).
    void hold(CmoMove m) {
        pairs.push_back(m);
        count(m);
    }
    // The runs without gains and without losses after m.
    void count(CmoMove m) {
        gainless = zero_run(gainless, !(m.gain > 0.0), period);
        lossless = zero_run(lossless, !(m.loss > 0.0), period);
    }
    bool without_gains() const { return gainless >= pairs.size(); }
    bool without_losses() const { return lossless >= pairs.size(); }
};

std::optional<double> cmo_step(CmoState& s, double x);

}  // namespace brenzo::core
