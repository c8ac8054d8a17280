// Chande momentum oscillator over a window of n price changes:
// 100 * (gains - losses) / (gains + losses). Shared by CMO and VIDYA.
#pragma once
#include <cstddef>
#include <optional>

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
// flat stretch answers 0.0 (the window counts its nonzero gains and losses);
// and a sum that has become infinite or NaN (an overflowing change, or a
// window whose gains overflow) is recomputed from the window once per lap
// until it is finite again, so the oscillator recovers once the overflowing
// changes have left the window.
struct CmoState {
    std::optional<double> prev;   // last accepted input
    std::optional<double> last;   // last value answered
    Ring<CmoMove> pairs;          // the last n changes, oldest first
    std::size_t period = 1;
    double gain_sum = 0.0;
    double loss_sum = 0.0;
    std::size_t overflow_steps = 0;  // steps taken while a sum is not finite
    std::size_t gains_held = 0;      // nonzero gains in the window
    std::size_t losses_held = 0;     // nonzero losses in the window

    CmoState() = default;
    // The caller has validated n (n >= 1).
    explicit CmoState(std::size_t n) : pairs(n), period(n) {}

    std::optional<double> step(double x);
    bool ready() const { return last.has_value(); }
    void reset();

    // The window's oldest change leaves (the sums are the caller's), or a
    // new one enters, keeping the counts.
    CmoMove drop_oldest() {
        const CmoMove o = pairs.pop_front();
        gains_held -= o.gain != 0.0;
        losses_held -= o.loss != 0.0;
        return o;
    }
    void hold(CmoMove m) {
        pairs.push_back(m);
        gains_held += m.gain != 0.0;
        losses_held += m.loss != 0.0;
    }
};

std::optional<double> cmo_step(CmoState& s, double x);

}  // namespace brenzo::core
