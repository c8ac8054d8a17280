// True range of every bar on its own, without smoothing.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TrueRange {
    std::optional<double> prev_close;
    bool has_value = false;

    static Result<TrueRange> create() { return TrueRange{}; }
    double update(const Candle& c) {
        const double tr = true_range(c.high, c.low, prev_close);
        prev_close = c.close;
        has_value = true;
        return tr;
    }
    void reset() {
        prev_close.reset();
        has_value = false;
    }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
