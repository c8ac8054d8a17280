// The last `period` values with no running sums: every full-window update
// fits the least-squares line afresh (three passes) and answers from the
// residual sum of squares. Shared by StandardError and DetrendedStdDev.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ResidualWindow {
    Ring<double> ring;
    std::size_t period_ = 2;
    double denominator = 0.0;  // n * sum(k^2) - sum(k)^2 over k = 0 .. n - 1

    ResidualWindow() = default;
    // The caller has validated n (n >= 2).
    explicit ResidualWindow(std::size_t n) : ring(n), period_(n) {
        const double nf = static_cast<double>(n);
        const double t = (nf + (-1.0)) * nf;
        const double q = ((((nf + nf) + (-1.0)) * t) / 6.0) * nf;
        denominator = q - (t * 0.5) * (t * 0.5);
    }

    // Accepts x; true once the window is full. A non-finite x is ignored.
    bool accept(double x) {
        if (!is_finite(x)) return false;
        if (ring.full()) ring.pop_front();
        ring.push_back(x);
        return ring.full();
    }

    // Sum of the squared residuals about the window's least-squares line,
    // every value taken as its distance from the oldest.
    double residual_sum_of_squares() const {
        const double nf = static_cast<double>(period_);
        const double y0 = ring[0];
        const double xbar = (nf + (-1.0)) * 0.5;
        const double sxx = denominator / nf;
        double sum = 0.0;
        for (std::size_t k = 0; k < period_; ++k) sum = sum + (ring[k] - y0);
        const double m = sum / nf;
        double cross = 0.0;
        for (std::size_t k = 0; k < period_; ++k)
            cross = cross + ((ring[k] - y0) - m) * (static_cast<double>(k) - xbar);
        const double slope = cross / sxx;
        double sse = 0.0;
        for (std::size_t k = 0; k < period_; ++k) {
            const double r = ((ring[k] - y0) - m) - (static_cast<double>(k) - xbar) * slope;
            sse = sse + r * r;
        }
        return sse;
    }

    void reset() { ring.clear(); }
    bool is_ready() const { return ring.full(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
