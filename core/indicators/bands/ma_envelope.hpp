// Fixed-percentage bands around a simple average of a value series.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/indicators/bands/envelope.hpp"
#include "core/indicators/moving_averages/sma.hpp"

namespace brenzo::core {

struct PercentAroundAverage {
    using Input = double;
    RunningMean mean;

    PercentAroundAverage() = default;
    explicit PercentAroundAverage(std::size_t period) : mean(period) {}

    std::optional<std::array<double, 3>> draw(double x, double percent) {
        const std::optional<double> m = mean.step(x);
        if (!m) return std::nullopt;
        const double up = percent + 1.0;
        const double down = 1.0 - percent;
        return std::array<double, 3>{up * *m, *m, down * *m};
    }
    // Blocks of rows: the means by SMA's exact column road, then the bands
    // (a row without a mean keeps its NaN in all three).
    void batch(const double* in, std::size_t n, double* out, std::size_t out_len, double percent) {
        assert_batch_lengths(n * 3, out_len);
        const double up = percent + 1.0;
        const double down = 1.0 - percent;
        constexpr std::size_t B = 2048;
        double m[B];
        for (std::size_t i = 0; i < n; i += B) {
            const std::size_t len = n - i < B ? n - i : B;
            sma_batch_exact(mean, in + i, len, m, len);
            double* o = out + 3 * i;
            for (std::size_t k = 0; k < len; ++k) {
                const double v = m[k];
                if (v != v) {
                    o[3 * k] = o[3 * k + 1] = o[3 * k + 2] = NO_VALUE;
                    continue;
                }
                o[3 * k] = up * v;
                o[3 * k + 1] = v;
                o[3 * k + 2] = down * v;
            }
        }
    }
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return mean.period; }
};

// create(period, percent)
using MaEnvelope = Envelope<PercentAroundAverage, 1>;

}  // namespace brenzo::core
