// Helpers shared by the return-based volatility estimators: the price
// acceptance and log return, and the sample variance of a full window.
#pragma once
#include <cmath>
#include <optional>

#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// A price is taken only when finite and greater than zero.
inline bool price_accepted(double p) { return is_finite(p) && p > 0.0; }

// Log return against the previous accepted price, which p then replaces;
// nothing for the first price.
inline std::optional<double> next_log_return(std::optional<double>& prev, double p) {
    if (!prev) {
        prev = p;
        return std::nullopt;
    }
    const double r = std::log(p / *prev);
    prev = p;
    return r;
}

// Sample variance of a window of n >= 2 values from its shifted sums:
// fma(n, -(m * m), S2) / (n - 1) with m = S1 / n; negative or NaN gives 0.
inline double sample_variance_of(double s1, double s2, std::size_t count) {
    const double n = static_cast<double>(count);
    const double m = s1 / n;
    const double v = std::fma(n, -(m * m), s2) / (n + -1.0);
    return v > 0.0 ? v : 0.0;
}
inline double sample_variance(const AnchoredMoments& w) {
    return sample_variance_of(w.s1, w.s2, w.window.capacity());
}

}  // namespace brenzo::core
