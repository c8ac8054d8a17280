// GARCH(1,1) conditional volatility with fixed parameters, seeded with the
// unconditional variance.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/indicators/statistics/log_return.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Each answer rests on the variance and squared return of the step before, so a return first shows
// in the answer after its own.
struct Garch11 {
    PriceReturns prices;
    std::optional<double> h;
    double q = 0.0;  // squared return of the last step; read only once h is set
    std::optional<double> last;
    double omega = 2e-06;
    double alpha = 0.1;
    double beta = 0.88;
    double uncond = 0.0;

    static Result<Garch11> create(double omega, double alpha, double beta) {
        if (!(is_finite(omega) && is_finite(alpha) && is_finite(beta)))
            return CoreError::invalid_parameter("GARCH(1,1) parameters must be finite");
        if (!(omega > 0.0)) return CoreError::invalid_parameter("GARCH(1,1) omega must be > 0");
        if (alpha < 0.0 || beta < 0.0) return CoreError::invalid_parameter("GARCH(1,1) alpha and beta must be >= 0");
        if (alpha + beta >= 1.0)
            return CoreError::invalid_parameter("GARCH(1,1) requires alpha + beta < 1 (covariance stationarity)");
        Garch11 g;
        g.omega = omega;
        g.alpha = alpha;
        g.beta = beta;
        // A sum of alpha and beta equal to 1 would make this divisor zero. Parameters 2e-06, 0.1
        // and 0.88 give 2e-06 / 0.02 = 0.0001, a first volatility of 0.01.
        g.uncond = omega / ((1.0 - alpha) - beta);
        return g;
    }
    std::optional<double> update(double p) {
        const std::optional<double> rr = prices.next(p);
        if (!rr) return std::nullopt;
        const double r = *rr;
        // This must read q before it is overwritten below. From h 0.0001 and a last return of
        // 0.02, those parameters give 0.000002 + 0.00004 + 0.000088 = 0.00013.
        const double next = h ? (omega + alpha * q) + beta * *h : uncond;
        h = next;
        q = r * r;
        const double v = std::sqrt(next);
        last = v;
        return v;
    }
    // q may keep its old value, because the next return finds h empty, takes uncond and then
    // overwrites q.
    void reset() {
        prices.reset();
        h.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 2; }
    std::tuple<double, double, double> params() const { return {omega, alpha, beta}; }
    double unconditional_variance() const { return uncond; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
