// The last `period` accepted values of a return (or level) stream, oldest
// first, for the risk ratios that recompute their answer from the window, and
// the split of a window into gains and losses that several of them read.
#pragma once
#include <cstddef>

#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ReturnWindow {
    Ring<double> values;

    ReturnWindow() = default;
    // The caller has validated n (1 ..= MAX_PERIOD).
    explicit ReturnWindow(std::size_t n) : values(n) {}

    // A finite x enters, the oldest value leaving first when the window is
    // full; true once it is full. A non-finite x changes nothing (false).
    bool accept(double x) {
        if (!is_finite(x)) return false;
        if (values.full()) values.pop_front();
        values.push_back(x);
        return values.full();
    }
    // Appends a finite x (the caller tests), handing the oldest value to
    // `on_leave` first when the window is full.
    template <class F>
    void enter(double x, F&& on_leave) {
        values.push_evict(x, on_leave);
    }
    void reset() { values.clear(); }
    bool is_ready() const { return values.full(); }
    std::size_t warmup_period() const { return values.capacity(); }
    std::size_t period() const { return values.capacity(); }
};

// Gains (values above 0) and losses (below 0) of a window, walked oldest
// first from +0.0; zeros of either sign are neither.
struct GainLossTally {
    double gains = 0.0;   // sum of the gains
    double losses = 0.0;  // sum of the magnitudes of the losses
    std::size_t wins = 0;
    std::size_t loss_count = 0;
};

inline GainLossTally tally_gains_losses(const Ring<double>& w) {
    GainLossTally t;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double v = w[i];
        if (v > 0.0) {
            t.gains = t.gains + v;
            ++t.wins;
        } else if (v < 0.0) {
            t.losses = t.losses - v;
            ++t.loss_count;
        }
    }
    return t;
}

}  // namespace brenzo::core
