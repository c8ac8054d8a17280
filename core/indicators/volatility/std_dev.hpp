// Rolling population standard deviation of the last `period` values.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct StdDev {
    std::optional<double> last;
    AnchoredMoments window;
    std::size_t period_ = 1;

    static Result<StdDev> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        StdDev s;
        s.window = AnchoredMoments(period);
        s.period_ = period;
        return s;
    }
    [[gnu::always_inline]] std::optional<double> update(double x) {
        // A window of one value has no spread: its sums need no upkeep.
        if (period_ == 1) [[unlikely]] {
            if (!is_finite(x)) return std::nullopt;
            last = 0.0;
            return 0.0;
        }
        if (!window.accept(x)) return std::nullopt;
        if (!window.full()) return std::nullopt;
        const double v = std::sqrt(window.variance());
        last = v;
        return v;
    }
    // The streaming step over a column, bit for bit; whole blocks of steady
    // rows go through the chain kernel.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        last.reset();
        window.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
