// Projection bands: each bar's high and low projected forward to the newest
// bar along the least-squares slope of the window; the upper band is the
// highest projected high, the lower band the lowest projected low. Shared by
// ProjectionBands and ProjectionOscillator. The slope is recomputed from the
// whole window on every bar, so a full step is linear in n.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct ProjectionState {
    Ring<double> highs;  // oldest first
    Ring<double> lows;   // the same bars
    std::size_t period = 2;
    double sum_x = 0.0;   // sum of i over 0 .. n - 1
    double sum_xx = 0.0;  // sum of i^2

    bool ready() const { return highs.full(); }
    void reset() {
        highs.clear();
        lows.clear();
    }
};

struct ProjectionBands {
    double upper;
    double middle;
    double lower;
};

// period < 2: InvalidPeriod "projection bands need period >= 2"; above
// MAX_PERIOD: InvalidPeriod with the MAX_PERIOD message.
Result<ProjectionState> projection_state_new(std::size_t period);

// The high and low of a bar that has already passed the candle rules.
std::optional<ProjectionBands> projection_bands_step(ProjectionState& s, double high, double low);

// Least-squares slope of a full ring's values against their indices.
double projection_regression(const ProjectionState& s, const Ring<double>& ring);

}  // namespace brenzo::core
