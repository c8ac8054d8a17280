// EWMA volatility: the square root of an exponentially weighted average of
// squared log returns with decay lambda.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/log_return.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// The variance carries the recursion and last only repeats the latest answer. A price that yields
// no return changes neither.
struct EwmaVolatility {
    PriceReturns prices;
    std::optional<double> variance;
    std::optional<double> last;
    double lambda = 0.94;

    static Result<EwmaVolatility> create(double lambda) {
        if (!(is_finite(lambda) && lambda > 0.0 && lambda < 1.0))
            return CoreError::invalid_parameter("EWMA volatility lambda must be in the open interval (0, 1)");
        EwmaVolatility e;
        e.lambda = lambda;
        return e;
    }
    std::optional<double> update(double p) {
        const std::optional<double> rr = prices.next(p);
        if (!rr) return std::nullopt;
        const double r = *rr;
        // The first squared return is the seed, so there is no climb from zero. With lambda 0.94,
        // variance 0.0004 and r 0.01 the next variance is 0.000006 + 0.000376 = 0.000382.
        variance = variance ? ((1.0 - lambda) * r) * r + *variance * lambda : r * r;
        // A NaN fails the comparison too and is answered as 0, while the stored variance stays as
        // it is.
        const double v = std::sqrt(*variance >= 0.0 ? *variance : 0.0);
        last = v;
        return v;
    }
    void reset() {
        prices.reset();
        variance.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 2; }
    double lambda_() const { return lambda; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
