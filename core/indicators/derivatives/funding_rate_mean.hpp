// The rolling mean of the last `window` funding rates. The oldest rate leaves
// before the new one enters, and the running sum is re-summed exactly from the
// window's values every `window` rates.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/rolling_sum.hpp"
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct FundingRateMean {
    RollingSum rates;

    static Result<FundingRateMean> create(std::size_t window) {
        if (Status e = check_period(window)) return *e;
        return FundingRateMean{RollingSum(window)};
    }
    Result<std::optional<double>> update(double funding_rate) {
        if (Status e = check_funding_rate(funding_rate)) return *e;
        rates.push(funding_rate);
        if (!rates.full()) return std::optional<double>();
        return std::optional<double>(rates.sum / static_cast<double>(rates.capacity()));
    }
    void reset() { rates.reset(); }
    bool is_ready() const { return rates.full(); }
    std::size_t warmup_period() const { return rates.capacity(); }
};

}  // namespace brenzo::core
