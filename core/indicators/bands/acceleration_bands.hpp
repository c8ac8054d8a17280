// Acceleration bands: simple averages of the high widened and the low
// narrowed by a factor of the bar's relative range, around an average close.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/running_mean.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/indicators/bands/envelope.hpp"
#include "core/indicators/moving_averages/sma.hpp"

namespace brenzo::core {

struct AccelerationLines {
    using Input = Candle;
    RunningMean upper;
    RunningMean middle;
    RunningMean lower;

    AccelerationLines() = default;
    explicit AccelerationLines(std::size_t period) : upper(period), middle(period), lower(period) {}

    std::optional<std::array<double, 3>> draw(const Candle& c, double factor) {
        const double s = c.high + c.low;
        const double w = s != 0.0 ? (c.high - c.low) / s : 0.0;
        const double up = std::fma(factor, w, 1.0);
        const double down = std::fma(-factor, w, 1.0);
        const std::optional<double> u = upper.step(c.high * up);
        const std::optional<double> m = middle.step(c.close);
        const std::optional<double> l = lower.step(c.low * down);
        if (!u || !m || !l) return std::nullopt;
        return std::array<double, 3>{*u, *m, *l};
    }
    // Blocks of valid rows: the widened highs and narrowed lows, then each
    // mean by SMA's exact column road; a row answers where all three do.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len,
                 double factor) {
        const HlcColumns k = hlc_columns(cols, out_len, 3);
        return hlc_valid_runs(k.h, k.l, k.c, k.n, [&](std::size_t from, std::size_t count) {
            constexpr std::size_t B = 1024;
            double hu[B], ld[B], u[B], m[B], l[B];
            for (std::size_t i = from; i < from + count; i += B) {
                const std::size_t len = from + count - i < B ? from + count - i : B;
                const double *h = k.h + i, *lo = k.l + i;
                for (std::size_t j = 0; j < len; ++j) {
                    const double s = h[j] + lo[j];
                    const double w = s != 0.0 ? (h[j] - lo[j]) / s : 0.0;
                    hu[j] = h[j] * std::fma(factor, w, 1.0);
                    ld[j] = lo[j] * std::fma(-factor, w, 1.0);
                }
                sma_batch_exact(upper, hu, len, u, len);
                sma_batch_exact(middle, k.c + i, len, m, len);
                sma_batch_exact(lower, ld, len, l, len);
                double* o = out + 3 * i;
                for (std::size_t j = 0; j < len; ++j) {
                    // A mean of finite values is never NaN: NaN is a row without one.
                    const bool all = (u[j] == u[j]) & (m[j] == m[j]) & (l[j] == l[j]);
                    o[3 * j] = all ? u[j] : NO_VALUE;
                    o[3 * j + 1] = all ? m[j] : NO_VALUE;
                    o[3 * j + 2] = all ? l[j] : NO_VALUE;
                }
            }
        });
    }
    void reset() {
        upper.reset();
        middle.reset();
        lower.reset();
    }
    bool is_ready() const { return middle.ready(); }
    std::size_t warmup_period() const { return middle.period; }
};

// create(period, factor)
using AccelerationBands = Envelope<AccelerationLines, 1>;

}  // namespace brenzo::core
