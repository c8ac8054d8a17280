// Bollinger bands around the spread a - b: the window mean of the last
// `period` spreads and bands `num_std` population standard deviations away,
// with the current spread's position between them.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct SpreadBollingerBands {
    AnchoredMoments w;
    double num_std = 2.0;

    static Result<SpreadBollingerBands> create(std::size_t period, double num_std) {
        if (Status e = check_min_period(period, 2, "spread bollinger bands needs period >= 2")) return *e;
        if (!(is_finite(num_std) && num_std > 0.0))
            return CoreError::invalid_parameter("spread bollinger bands needs num_std > 0");
        return SpreadBollingerBands{AnchoredMoments(period), num_std};
    }
    // (middle, upper, lower, percent_b).
    std::optional<std::array<double, 4>> update(double a, double b) {
        // An overflowing spread is pushed; the sums heal once it has left.
        // The spread is tested against the burst bound in place of the
        // inputs' finiteness: below it, both were finite.
        const double s = a - b;
        if (!below_square_burst(s)) [[unlikely]] {
            if (!is_finite(a) || !is_finite(b)) return std::nullopt;
            w.push_burst(s);
        } else {
            w.push(s);
        }
        if (!w.full()) return std::nullopt;
        const double middle = w.anchor + w.s1 / w.count;
        const double width = std::sqrt(w.variance()) * num_std;
        const double upper = middle + width;
        const double lower = middle - width;
        const double percent_b = width == 0.0 ? 0.5 : (s - lower) / (upper - lower);
        return std::array<double, 4>{middle, upper, lower, percent_b};
    }
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period(); }
    std::size_t period() const { return w.period(); }
};

}  // namespace brenzo::core
