// True range of every bar on its own, without smoothing.
#pragma once
#include <cmath>
#include <cstddef>
#include <array>
#include <span>
#include <optional>

#include "core/blocks/candle_blocks.hpp"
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
    // A hand-fused routine over the valid rows (benchmarks/ shows it well
    // ahead of the frame's row loop).
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data();
        assert_batch_lengths(cols[0].size(), out_len);
        return hlc_valid_runs(h, l, c, cols[0].size(),
                              [&](std::size_t i, std::size_t m) { rows(h + i, l + i, c + i, m, out + i); });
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
