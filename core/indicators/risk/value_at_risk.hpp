// Historical value at risk of the last `period` returns: the loss at the
// (1 - confidence) quantile of the window, interpolated between neighbouring
// order statistics, as a non-negative figure.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/sorted_window_indicator.hpp"
#include "core/indicators/statistics/rolling_quantile.hpp"

namespace brenzo::core {

// The window rules of the tail-loss measures.
inline Status check_tail_window(std::size_t period, double confidence, const char* period_message) {
    if (Status e = check_min_period(period, 2, period_message)) return e;
    if (!(confidence > 0.0 && confidence < 1.0))
        return CoreError::invalid_period("confidence must lie strictly between 0 and 1");
    return std::nullopt;
}

// A loss figure: -t when positive, else +0.0 (a NaN too).
inline double loss_figure(double t) { return -t > 0.0 ? -t : 0.0; }

struct ValueAtRisk : SortedWindowIndicator {
    double conf = 0.95;

    static Result<ValueAtRisk> create(std::size_t period, double confidence) {
        if (Status e = check_tail_window(period, confidence, "value-at-risk needs period >= 2")) return *e;
        return ValueAtRisk{{SortedWindow(period)}, confidence};
    }
    // The quantile sits at (n - 1) * (1 - confidence) on the sorted window.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return loss_figure(interpolated_quantile(window.sorted(), 1.0 - conf));
    }
    double confidence() const { return conf; }
};

}  // namespace brenzo::core
