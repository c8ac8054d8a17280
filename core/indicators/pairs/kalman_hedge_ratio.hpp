// Time-varying hedge ratio from a two-state Kalman filter: a = beta * b +
// alpha + noise, with (beta, alpha) a random walk. Each finite pair measures
// the innovation against the prior state, then updates the state; answers
// (hedge_ratio, intercept, spread).
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct KalmanHedgeRatio {
    double p00 = 0.0, p01 = 0.0, p10 = 0.0, p11 = 0.0;  // state covariance, row by row
    double delta = 1e-4;
    double vw = 0.0;  // process noise added to each diagonal element per step
    double observation_var = 1e-3;
    double beta = 0.0;
    double alpha = 0.0;
    std::size_t count = 0;

    static Result<KalmanHedgeRatio> create(double delta, double observation_var) {
        if (!(is_finite(delta) && delta > 0.0 && delta < 1.0))
            return CoreError::invalid_parameter("kalman hedge ratio needs delta in (0, 1)");
        if (!(is_finite(observation_var) && observation_var > 0.0))
            return CoreError::invalid_parameter("kalman hedge ratio needs observation_var > 0");
        KalmanHedgeRatio k;
        k.delta = delta;
        k.vw = delta / (1.0 - delta);
        k.observation_var = observation_var;
        return k;
    }

    std::optional<std::array<double, 3>> update(double a, double b) {
        if (!is_finite(a) || !is_finite(b)) return std::nullopt;
        double q00 = p00, q11 = p11;
        if (count != 0) {
            q00 = q00 + vw;
            q11 = q11 + vw;
        }
        const double e = a - (b * beta + alpha);
        const double xp0 = p10 + b * q00;
        const double xp1 = q11 + b * p01;
        const double s = (xp1 + b * xp0) + observation_var;
        const double k0 = (b * q00 + p01) / s;
        const double k1 = (q11 + b * p10) / s;
        const double nb = e * k0 + beta;
        const double na = e * k1 + alpha;
        const double n00 = q00 - k0 * xp0;
        const double n01 = p01 - k0 * xp1;
        const double n10 = p10 - k1 * xp0;
        const double n11 = q11 - k1 * xp1;
        // A pair whose products overflow would leave a state that is not
        // finite for good; it is refused and the filter keeps its state.
        const double all = ((nb - nb) + (na - na)) + ((n00 - n00) + (n01 - n01)) + ((n10 - n10) + (n11 - n11)) + (e - e);
        if (!(all == 0.0)) return std::nullopt;
        p00 = n00;
        p01 = n01;
        p10 = n10;
        p11 = n11;
        beta = nb;
        alpha = na;
        ++count;
        return std::array<double, 3>{nb, na, e};
    }
    void reset() {
        p00 = p01 = p10 = p11 = 0.0;
        beta = alpha = 0.0;
        count = 0;
    }
    bool is_ready() const { return count != 0; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
