// The rolling mean of the last `window` funding rates. The oldest rate leaves
// before the new one enters, and the running sum is re-summed exactly from the
// window's values every `window` rates. A rate that carries the sum past the
// largest double (BURST_BOUND) moves that re-sum onto the step it leaves, so
// an overflow that has left counts no more.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/spike.hpp"
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct FundingRateMean {
    RollingSum rates;
    double divisor = 1.0;  // the window's length as a double

    static Result<FundingRateMean> create(std::size_t window) {
        if (Status e = check_period(window)) return *e;
        return FundingRateMean{RollingSum(window), static_cast<double>(window)};
    }
    // Inline: the finiteness test of the rate is the burst test, one compare.
    [[gnu::always_inline]] Result<std::optional<double>> update(double funding_rate) {
        if (!below_burst(funding_rate)) [[unlikely]] {
            if (Status e = check_funding_rate(funding_rate)) return *e;
            arm_burst(funding_rate);
        }
        rates.push(funding_rate);
        if (!rates.full()) return std::optional<double>();
        return std::optional<double>(rates.sum / divisor);
    }
    // Before the push of a finite x at or above BURST_BOUND: where x takes
    // the sum past the largest double, the re-sum count is set so that this
    // push's increment brings it to 0 and the re-sum falls on the push that
    // lets x go, `window` pushes on.
    [[gnu::cold, gnu::noinline]] void arm_burst(double x) {
        const double rest = rates.full() ? rates.sum - rates.values.front() : rates.sum;
        if (!is_finite(x + rest)) rates.since_resum = SIZE_MAX;
    }
    void reset() { rates.reset(); }
    bool is_ready() const { return rates.full(); }
    std::size_t warmup_period() const { return rates.capacity(); }
};

}  // namespace brenzo::core
