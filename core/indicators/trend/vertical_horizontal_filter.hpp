// Vertical-horizontal filter: the range of the last period values over the
// sum of the last period absolute changes (a plain running sum, which counts
// its nonzero changes: a window without change answers 0.0 exactly; rebuilt
// as the windowed sums are, SumCheck, so a spike that has left the window
// counts no more).
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/window_sum.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct VerticalHorizontalFilter {
    std::optional<double> prev;
    Ring<double> values;
    WindowSum changes;  // its nonzero count tells a window without change
    SumCheck check;
    std::size_t n = 28;

    static Result<VerticalHorizontalFilter> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        VerticalHorizontalFilter v;
        v.values = Ring<double>(period);
        v.changes = WindowSum(period);
        v.n = period;
        v.check = SumCheck(period);
        return v;
    }
    [[gnu::always_inline]] std::optional<double> update(double x) {
        if (!below_burst(x)) [[unlikely]] {
            if (!is_finite(x)) return std::nullopt;
            // x at or above BURST_BOUND: its changes (this one and the next)
            // may take the sum past the largest double; the check falls on
            // the step the second leaves the window.
            check.left = n + 2;
        }
        // Each window in one step of its ring.
        if (values.full()) values.replace_front(x);
        else values.push_back(x);
        if (prev) {
            const double d = std::fabs(x - *prev);
            changes.step(d);
            if (check.due()) [[unlikely]]
                changes.sum = checked_sum(changes.sum, changes.values);
        }
        prev = x;
        if (!values.full() || !changes.full()) return std::nullopt;
        double hv = -std::numeric_limits<double>::infinity();
        double lv = std::numeric_limits<double>::infinity();
        values.each([&](double v) {
            hv = max_of(hv, v);
            lv = min_of(lv, v);
        });
        // Without any change the sum is zero, whatever its rounding kept.
        if (changes.nonzero == 0 || changes.sum == 0.0) return 0.0;
        return (hv - lv) / changes.sum;
    }
    void reset() {
        prev.reset();
        values.clear();
        changes.reset();
        check.reset();
    }
    bool is_ready() const { return changes.full(); }
    std::size_t warmup_period() const { return n + 1; }
    std::size_t period() const { return n; }
};

}  // namespace brenzo::core
