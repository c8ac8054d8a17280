// Least-squares line through the last n values, placed at x = 0 (oldest) to
// x = n - 1 (newest). The window sums are kept around an anchor and rebuilt
// exactly every n values, so a push is constant time and does not drift; a
// SumGuard recomputes them off the schedule where their residue would show.
// Shared by every rolling-regression output (end point, forecast, slope,
// intercept, r squared).
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct RollingRegression {
    Ring<double> window;         // oldest has index 0
    double anchor = 0.0;         // first value pushed, then the mean at each rebuild
    double sum_y = 0.0;          // sum of (y - anchor)
    double sum_xy = 0.0;         // sum of i * (y - anchor)
    double sum_yy = 0.0;         // sum of (y - anchor)^2
    std::size_t since_rebuild = 0;
    bool anchored = false;
    std::size_t period = 2;
    double sum_x = 0.0;          // sum of i over 0 .. n - 1
    double denominator = 0.0;    // n * sum(i^2) - sum(i)^2
    double peak = 0.0;           // largest sum_yy since the last recompute
    std::size_t run = 0;         // equal values at the end of the window (at most n + 1)
    SumGuard guard;

    RollingRegression() = default;
    // The caller has validated n (2 <= n <= MAX_PERIOD, by its own messages).
    explicit RollingRegression(std::size_t n);

    // Feeds one value; false (and nothing changed) when x is not finite.
    bool push(double x);
    // Recomputes the anchor and the three sums exactly from the window
    // around its mean (its value when flat), restarting the schedule.
    void rebuild();
    // The same recomputation off the schedule.
    void recentre();
    bool full() const { return window.full(); }
    void reset();
};

// The fitted line of a full window: slope and the value at the oldest point.
struct RegressionLine {
    double slope;
    double intercept;
};
RegressionLine regression_line(const RollingRegression& r);

// Pushes x; once the window is full answers the line's value at the newest
// point.
std::optional<double> regression_endpoint_step(RollingRegression& r, double x);

}  // namespace brenzo::core
