// Helpers shared by the return-based volatility estimators: the price
// acceptance and log return (PriceReturns holds the step), and the sample
// variance of a full window; and
// LogReturn, ln of the newest accepted price over the one `period` steps
// before it.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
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

// The previous accepted price, for the estimators that take a log return of
// each accepted price: next(p) is nothing for a price not accepted (which
// changes nothing) and for the first one.
struct PriceReturns {
    std::optional<double> prev;

    std::optional<double> next(double p) {
        if (!price_accepted(p)) return std::nullopt;
        return next_log_return(prev, p);
    }
    void reset() { prev.reset(); }
};

// Sample variance of a window of n >= 2 values from its shifted sums:
// fma(n, -(m * m), S2) / (n - 1) with m = S1 / n; negative or NaN gives 0.
inline double sample_variance_of(double s1, double s2, double n) {
    const double m = s1 / n;
    const double v = std::fma(n, -(m * m), s2) / (n + -1.0);
    return v > 0.0 ? v : 0.0;
}
inline double sample_variance(const AnchoredMoments& w) {
    return sample_variance_of(w.s1, w.s2, w.count);
}

struct LogReturn {
    Ring<double> ring;  // the newest price and the `period` before it

    static Result<LogReturn> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return LogReturn{Ring<double>(period + 1)};
    }
    std::optional<double> update(double x) {
        if (!price_accepted(x)) return std::nullopt;
        if (ring.full()) ring.pop_front();
        ring.push_back(x);
        if (!ring.full()) return std::nullopt;
        return std::log(x / ring.front());
    }
    void reset() { ring.clear(); }
    bool is_ready() const { return ring.full(); }
    std::size_t warmup_period() const { return ring.capacity(); }
    std::size_t period() const { return ring.capacity() - 1; }
};

}  // namespace brenzo::core
