// Trend quality of a value series: the signed r^2 of a least-squares line
// (trend strength index) and the smoothed polarized fractal efficiency.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Keeps the last n finite values in a ring and refits the whole window against positions 0 to n-1
// on each update, so no running sums drift. Results start once the ring is full, and reset only
// needs to empty it.
struct TrendStrengthIndex {
    Ring<double> window;
    std::size_t n = 20;

    static Result<TrendStrengthIndex> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        if (period == 1) return CoreError::invalid_period("period must be >= 2 for a regression");
        TrendStrengthIndex t;
        t.window = Ring<double>(period);
        t.n = period;
        return t;
    }
    std::optional<double> update(double x) {
        // A non-finite value is dropped before it touches the window and yields no result, even
        // when the window is full.
        if (!is_finite(x)) return std::nullopt;
        if (window.full()) window.pop_front();
        window.push_back(x);
        if (!window.full()) return std::nullopt;
        const double nf = static_cast<double>(n);
        double total = -0.0;
        for (std::size_t i = 0; i < n; ++i) total = total + window[i];
        const double mean = total / nf;
        double si = 0.0, sii = 0.0, sd = 0.0, sdd = 0.0, sid = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double fi = static_cast<double>(i);
            // Centring on the mean keeps the products small for values at a high level; sd then
            // holds only rounding residue, which vy and cov still subtract.
            const double d = window[i] - mean;
            si = si + fi;
            sii = sii + fi * fi;
            sd = sd + d;
            sdd = sdd + d * d;
            sid = sid + fi * d;
        }
        const double vy = std::fma(nf, sdd, sd * -sd);
        // A constant window has no variance, so this avoids 0/0.
        if (vy <= 0.0) return 0.0;
        const double vx = std::fma(nf, sii, -si * si);
        const double cov = std::fma(nf, sid, -sd * si);
        const double r2 = (cov * cov) / (vy * vx);
        // Squaring loses the direction, so cov restores it: 3, 2, 1 gives vy = vx = 6, cov = -6
        // and the result -1.
        return cov < 0.0 ? -r2 : r2;
    }
    void reset() { window.clear(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return n; }
    std::size_t period() const { return n; }
};

}  // namespace brenzo::core
