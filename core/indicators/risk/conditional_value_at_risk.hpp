// Historical expected shortfall of the last `period` returns: the mean loss
// of the lowest floor(n * (1 - confidence)) returns of the window (at least
// one), as a non-negative figure.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/risk/value_at_risk.hpp"

namespace brenzo::core {

struct ConditionalValueAtRisk : SortedWindowIndicator {
    double conf = 0.95;
    std::size_t tail = 1;  // the count of returns averaged

    static Result<ConditionalValueAtRisk> create(std::size_t period, double confidence) {
        if (Status e = check_tail_window(period, confidence, "conditional value-at-risk needs period >= 2"))
            return *e;
        const double k = std::floor(static_cast<double>(period) * (1.0 - confidence));
        const std::size_t m = k >= 1.0 ? static_cast<std::size_t>(k) : 1;
        return ConditionalValueAtRisk{{SortedWindow(period)}, confidence, m < period ? m : period};
    }
    // The tail is summed in ascending order from -0.0 for every answer.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        double t = -0.0;
        for (std::size_t i = 0; i < tail; ++i) t = t + window[i];
        return loss_figure(t / static_cast<double>(tail));
    }
    double confidence() const { return conf; }
};

}  // namespace brenzo::core
