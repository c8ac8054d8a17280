// Lead-lag cross-correlation: over the last window + 2 * max_lag pairs, a
// fixed window of a is correlated with windows of b shifted by -max_lag ..
// +max_lag, and the shift with the largest absolute Pearson correlation is
// answered with its signed correlation (a positive lag: a leads b). Two
// shifts whose |r| lie within their rounding bounds of each other tie (the
// decimals of two walks in cents can make them equal), and a tie keeps the
// shift met first in the order 0, -1, +1, -2, +2, ...
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "core/blocks/co_moment_window.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct LeadLagCrossCorrelation {
    using Answer = std::tuple<std::int64_t, double>;  // (lag, correlation)

    Ring<CoMomentPair> history;  // (a, b), oldest first
    std::size_t window = 20;
    std::size_t max_lag = 10;

    // `max_lag` has no upper bound of its own: a history length that
    // overflows is refused, storage that cannot be had is a bad_alloc.
    static Result<LeadLagCrossCorrelation> create(std::size_t window, std::size_t max_lag);
    std::optional<Answer> update(double a, double b);
    void reset() { history.clear(); }
    bool is_ready() const { return history.full(); }
    std::size_t warmup_period() const { return history.capacity(); }

private:
    // A shift's correlation, and what the bound of its rounding is made of
    // (taken only where a shift would replace the best).
    struct Shifted {
        double r;
        double mx, my, sxx, syy, n;
        double bound() const;
    };
    // The fixed window of a, the same for every shift of a row: its mean,
    // its centred sum and its deviations (in dx, `window` of them).
    struct Fixed {
        double mx, sxx;
    };
    std::vector<double> dx;
    Fixed fixed_side();
    Shifted correlation_at(std::ptrdiff_t shift, const Fixed& x) const;
};

}  // namespace brenzo::core
