// CTI: the correlation of the last `period` values with their time index,
// recomputed from the whole window at every step (no running sums).
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Correlation of a full window (oldest first) with 0, 1, ..., n - 1. A flat
// window answers 0.0; a NaN from a rounding-negative variance product passes
// through the limits.
inline double cti_correlation(const Ring<double>& w) {
    const std::size_t len = w.size();
    const double n = static_cast<double>(len);
    double total = -0.0;
    for (std::size_t i = 0; i < len; ++i) total = total + w[i];
    const double mean = total / n;
    double sx = 0.0, sxx = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < len; ++i) {
        const double d = w[i] - mean;
        sx = sx + d;
        sxx = sxx + d * d;
        sxy = sxy + static_cast<double>(i) * d;
    }
    const double a = (n - 1.0) * n;
    const double si = 0.5 * a;
    const double sii = ((n + n) - 1.0) * a / 6.0;
    const double h = (n * sxx - sx * sx) * (n * sii - si * si);
    if (h == 0.0) return 0.0;
    double r = (sxy * n - si * sx) / std::sqrt(h);
    if (r < -1.0) r = -1.0;
    if (r > 1.0) r = 1.0;
    return r;
}

struct Cti {
    Ring<double> window;
    std::optional<double> last;

    static Result<Cti> create(std::size_t period) {
        if (period < 2) return CoreError::invalid_period("CTI needs period >= 2");
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Cti{Ring<double>(period), std::nullopt};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (window.full()) window.pop_front();
        window.push_back(x);
        if (!window.full()) return std::nullopt;
        last = cti_correlation(window);
        return last;
    }
    void reset() {
        window.clear();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return window.capacity(); }
    std::size_t period() const { return window.capacity(); }
};

}  // namespace brenzo::core
