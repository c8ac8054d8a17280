// Least-squares line through the last n values, placed at x = 0 (oldest) to
// x = n - 1 (newest). The window sums are kept around an anchor and rebuilt
// exactly every n values, so a push is constant time and does not drift; the
// guard of numeric.hpp recomputes them off the schedule where their residue
// would show, and at once where the window has just come to hold only two
// values (a bounce after motion, whose spread the residue rivals). Shared by every rolling-regression output (end point, forecast,
// slope, intercept, r squared).
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/lap_batch.hpp"
#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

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
    SeriesWatch watch;
    TwoValueRun two;
    SumGuard guard;

    RollingRegression() = default;
    // The caller has validated n (2 <= n <= MAX_PERIOD, by its own messages).
    explicit RollingRegression(std::size_t n);

    // Feeds one value; false (and nothing changed) when x is not finite.
    // A value at or above SQUARE_BURST_BOUND restarts the guard's count of
    // steps with sums not finite: where it takes the sums past the largest
    // double, the count reaches the period's end, and the window is
    // recomputed, on the step it leaves.
    [[gnu::always_inline]] bool push(double x) {
        if (!below_square_burst(x)) {
            if (!is_finite(x)) return false;
            guard.bad_steps = 0;
        }
        // A third value after a short run (motion) leaves the window neither
        // flat nor of two values: the tests of both wait for the others.
        const bool moved = two.moved(x, watch, period);
        if (!moved) two.value(x, watch, period);
        watch.value(x, period);
        if (window.full()) {
            // Dropping index 0 lowers every remaining index by one, which lowers
            // the weighted sum by the sum of the remaining deviations.
            const double d = window.pop_front() - anchor;
            const double y = sum_y;
            sum_xy = d + (sum_xy - y);
            sum_y = y - d;
            sum_yy = sum_yy - d * d;
        }
        const double i = static_cast<double>(window.size());
        window.push_back(x);
        if (!anchored) {
            anchor = x;
            anchored = true;
        }
        const double d = x - anchor;
        sum_y = d + sum_y;
        sum_xy = (i * d) + sum_xy;
        sum_yy = d * d + sum_yy;
        const double nf = static_cast<double>(period);
        watch.grown(sum_yy, nf * SPREAD_TOLERANCE_SQUARES);
        if (++since_rebuild >= period) rebuild();
        if (watch.suspect(sum_y, sum_yy, nf) || (!moved && (watch.run == period || two.just_two(period))) ||
            !(sum_xy - sum_xy == 0.0)) [[unlikely]]
            settle();
        return true;
    }
    // Recomputes the anchor and the three sums exactly from the window
    // around its mean (its value when flat), restarting the schedule.
    void rebuild() {
        recentre();
        since_rebuild = 0;
    }
    // The same recomputation off the schedule.
    void recentre();
    bool full() const { return window.full(); }
    void reset();

private:
    void settle();
};

// The fitted line of a full window: slope and the value at the oldest point.
struct RegressionLine {
    double slope;
    double intercept;
};
inline RegressionLine regression_line(const RollingRegression& r) {
    const double n = static_cast<double>(r.period);
    const double b = (n * r.sum_xy - r.sum_x * r.sum_y) / r.denominator;
    // The anchor cancels from the slope and returns here.
    const double a = r.anchor + (r.sum_y - r.sum_x * b) / n;
    return {b, a};
}

// Pushes x; once the window is full answers the line's value at the newest
// point.
inline std::optional<double> regression_endpoint_step(RollingRegression& r, double x) {
    if (!r.push(x) || !r.full()) return std::nullopt;
    const RegressionLine line = regression_line(r);
    const double n = static_cast<double>(r.period);
    return ((n + -1.0) * line.slope) + line.intercept;
}

// What the lap kernel answers for a full window.
enum class RegressionReadout : int { Endpoint = 0, Forecast = 1, Slope = 2, Intercept = 3, RSquared = 4 };

// The lap kernel from x[0] (the window just rebuilt on schedule over
// x[-p .. 0)): answers the values it took, their readouts in out, the window
// left as they leave it.
std::size_t regression_laps(RollingRegression& r, const double* x, std::size_t n, RegressionReadout kind, double* u,
                            double* out);

// A regression class's batch over x[0 .. n), bit for bit its step: step(v)
// is the class's update, `kind` the readout the lap kernel computes for it
// and convert(v) what the class makes of that readout. The lap kernel takes
// independent laps side by side, which the row-by-row step cannot
// (benchmarks/).
template <class Step, class Convert>
void regression_batch(RollingRegression& r, const double* x, std::size_t n, double* out, RegressionReadout kind,
                      Step&& step, Convert&& convert) {
    const std::size_t p = r.period;
    const std::unique_ptr<double[]> u = lap_scratch(p, n);
    lap_batch(
        n, p, p, u != nullptr,
        [&](std::size_t i) {
            const std::optional<double> v = step(x[i]);
            out[i] = v ? *v : NO_VALUE;
            return is_finite(x[i]);
        },
        [&] { return r.full() && r.since_rebuild == 0; },
        [&](std::size_t i) {
            // Stretches of 64 groups, converted while they are in cache.
            const std::size_t block = 64 * 8 * p;
            std::size_t taken = 0;
            while (n - (i + taken) >= 8 * p) {
                const std::size_t s = i + taken, m = n - s < block ? n - s : block;
                const std::size_t k = regression_laps(r, x + s, m, kind, u.get(), out + s);
                for (std::size_t j = s; j < s + k; ++j) out[j] = convert(out[j]);
                taken += k;
                if (k < m / (8 * p) * (8 * p)) break;
            }
            return taken;
        });
}
template <class Step>
void regression_batch(RollingRegression& r, const double* x, std::size_t n, double* out, RegressionReadout kind,
                      Step&& step) {
    regression_batch(r, x, n, out, kind, step, [](double v) { return v; });
}

}  // namespace brenzo::core
