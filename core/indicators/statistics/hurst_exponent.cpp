/*
 * Recomputes a rescaled-range slope from the whole window for each accepted value once the window
 * is full. create fixes the sizes and allocates the scratch array, and update copies the ring into
 * it so that sub-windows are plain contiguous slices. Each chunk count with a usable ratio adds
 * one point to the regression sums.
 */
#include "core/indicators/statistics/hurst_exponent.hpp"

#include <cmath>
#include <limits>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/window_mean.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<HurstExponent> HurstExponent::create(std::size_t period, std::size_t chunks) {
    if (chunks < 2) return CoreError::invalid_period("Hurst chunks must be >= 2");
    if (chunks > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    // period < 2 * chunks, without forming the product.
    if (period / 2 < chunks) return CoreError::invalid_period("Hurst period must be >= 2 * chunks");
    if (Status e = check_window_limits(period)) return *e;
    HurstExponent h;
    h.ring = Ring<double>(period);
    h.scratch.reset(new double[period]);
    h.period_ = period;
    h.chunks_ = chunks;
    return h;
}

std::optional<double> HurstExponent::update(double x) {
    // A value that is not finite leaves the ring untouched, so the window holds the last accepted
    // values.
    if (!is_finite(x)) return std::nullopt;
    if (ring.full()) ring.pop_front();
    ring.push_back(x);
    if (!ring.full()) return std::nullopt;
    const std::size_t n = period_;
    double* const v = scratch.get();
    for (std::size_t i = 0; i < n; ++i) v[i] = ring[i];
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    std::size_t points = 0;
    for (std::size_t k = 1; k <= chunks_; ++k) {
        // Integer division drops the remainder: with n = 10 and k = 3, t is 3 and the newest
        // value, v[9], is in no sub-window. The limit on chunks in create keeps t at 2 or more.
        const std::size_t t = n / k;
        const double tf = static_cast<double>(t);
        double rs = 0.0;
        std::size_t counted = 0;
        for (std::size_t i = 0; i < k; ++i) {
            const double* sub = v + i * t;
            // A sub-window of equal values has its value as mean, and so no
            // range and no variance: it counts for nothing.
            WindowMean sum(-0.0, sub[0]);
            for (std::size_t j = 0; j < t; ++j) sum.add(sub[j]);
            const double mean = sum.mean(t);
            double y = 0.0, ss = 0.0;
            double hi = -std::numeric_limits<double>::infinity();
            double lo = std::numeric_limits<double>::infinity();
            for (std::size_t j = 0; j < t; ++j) {
                const double d = sub[j] - mean;
                // y is the running sum of deviations, and its spread is the range. For {1, 3} the
                // mean is 2 and y goes -1, 0, so a range of 1 over a deviation of 1 gives a ratio
                // of 1.
                y = y + d;
                ss = ss + d * d;
                if (y > hi) hi = y;
                if (y < lo) lo = y;
            }
            const double range = hi - lo;
            const double var = ss / tf;
            if (var != 0.0 && range != 0.0) {
                rs = rs + range / std::sqrt(var);
                ++counted;
            }
        }
        // With nothing counted the mean ratio would be 0 / 0, so this length adds no point.
        if (counted == 0) continue;
        const double px = std::log(tf);
        const double py = std::log(rs / static_cast<double>(counted));
        sx = sx + px;
        sy = sy + py;
        sxy = sxy + px * py;
        sxx = sxx + px * px;
        ++points;
    }
    // A slope needs two points; a window of equal values yields none and ends here.
    if (points < 2) return 0.5;
    const double p = static_cast<double>(points);
    const double slope = (p * sxy - sx * sy) / (p * sxx - sx * sx);
    return std::fmin(1.0, std::fmax(0.0, slope));
}

}  // namespace brenzo::core
