// How far the latest funding rate lies from the mean of the last `window`
// rates (itself included), in population standard deviations; 0.0 for a
// window without spread.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/derivatives/derivatives_tick.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct FundingRateZScore {
    AnchoredMoments moments;

    static Result<FundingRateZScore> create(std::size_t window) {
        if (Status e = check_period(window)) return *e;
        return FundingRateZScore{AnchoredMoments(window)};
    }
    Result<std::optional<double>> update(double funding_rate) {
        if (Status e = check_funding_rate(funding_rate)) return *e;
        // A window of one rate has no spread: it answers 0.0 with no sums
        // kept (its ring holds the rate, for readiness).
        if (moments.period() == 1) [[unlikely]] {
            if (!moments.full()) moments.window.push_back(funding_rate);
            return std::optional<double>(0.0);
        }
        moments.accept(funding_rate);
        if (!moments.full()) return std::optional<double>();
        const double variance = moments.variance();
        if (variance == 0.0) return std::optional<double>(0.0);
        const double m = moments.s1 / moments.count;
        return std::optional<double>((funding_rate - (m + moments.anchor)) / std::sqrt(variance));
    }
    void reset() { moments.reset(); }
    bool is_ready() const { return moments.full(); }
    std::size_t warmup_period() const { return moments.period(); }
};

}  // namespace brenzo::core
