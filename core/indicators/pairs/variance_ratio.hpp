// Variance ratio of the spread a - b over the last `period` spreads: the
// population variance of the overlapping q-bar changes over q times that of
// the one-bar changes (1.0 when the one-bar changes do not vary).
#pragma once
#include <cstddef>
#include <memory>
#include <optional>

#include "core/indicators/pairs/spread_window.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct VarianceRatio {
    SpreadWindow w;
    std::unique_ptr<double[]> changes;  // scratch: the one-bar changes of the window
    std::size_t q = 2;

    // `period` has no upper bound: storage that cannot be had is a bad_alloc.
    static Result<VarianceRatio> create(std::size_t period, std::size_t q);
    std::optional<double> update(double a, double b) {
        if (!w.push(a, b) || !w.full()) return std::nullopt;
        return ratio();
    }
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period(); }
    std::size_t period() const { return w.period(); }

private:
    double ratio();
};

}  // namespace brenzo::core
