// Realized volatility: the square root of the sum of the last `period`
// squared log returns.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/spike.hpp"
#include "core/indicators/volatility/return_estimate.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct RealizedVolatility : ReturnSumWindow {
    static Result<RealizedVolatility> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        RealizedVolatility r;
        r.window = ReturnWindow(period);
        return r;
    }
    // A price at or above BURST_BOUND takes the slow road through the
    // finiteness test it replaces (see mark_burst()).
    [[gnu::always_inline]] std::optional<double> update(double p) {
        if (!(below_burst(p) && p > 0.0)) [[unlikely]]
            return slow_update(p);
        return step(p);
    }

private:
    [[gnu::cold, gnu::noinline]] std::optional<double> slow_update(double p) {
        if (!price_accepted(p)) return std::nullopt;
        mark_burst();
        return step(p);
    }

    // A huge price's returns (into it and out of it) leave rounding of their
    // squares' size in the sum, or carry it past the largest double: the next
    // re-sum is moved to the step the return out of it leaves, unless one
    // due later is pending.
    void mark_burst() {
        const std::size_t n = window.period();
        // The terms from this step's (where it has a return) to the re-sum's.
        const std::size_t reach = prices.prev ? n + 2 : n + 1;
        const std::size_t pending = n - terms;
        terms = n - (pending > reach ? pending : reach);
    }

    // The step of an accepted price p.
    [[gnu::always_inline]] std::optional<double> step(double p) {
        const std::optional<double> rr = next_log_return(prices.prev, p);
        if (!rr) return std::nullopt;
        const double r = *rr;
        window.enter(r, [&](double o) { sum = sum - o * o; });
        sum = r * r + sum;
        if (++terms == window.period()) {
            const Ring<double>& w = window.values;
            double s = 0.0;
            for (std::size_t i = 0; i < w.size(); ++i) s = s + w[i] * w[i];
            sum = s;
            terms = 0;
        }
        if (!window.is_ready()) return std::nullopt;
        return answer(std::sqrt(clamped_sum()));
    }
};

}  // namespace brenzo::core
