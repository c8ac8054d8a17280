// True range of every bar on its own, without smoothing.
#pragma once
#include <cmath>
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
    // Validated rows [0, n): the true ranges, previous close from row to row.
    void rows(const double* high, const double* low, const double* close, std::size_t n, double* out) {
        if (n == 0) return;
        out[0] = update(Candle{close[0], high[0], low[0], close[0], 0.0, 0});
        for (std::size_t i = 1; i < n; ++i) {
            const double p = close[i - 1];
            const double d = high[i] - low[i];
            const double up = std::fabs(high[i] - p);
            const double dn = std::fabs(low[i] - p);
            const double t = d > up ? d : up;  // finite rows: the NaN rule never applies
            out[i] = t > dn ? t : dn;
        }
        prev_close = close[n - 1];
    }
    void reset() {
        prev_close.reset();
        has_value = false;
    }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
