// Disparity index: the newest value's distance from its simple mean, in
// percent of the mean (0.0 for a zero mean).
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/indicators/moving_averages/sma.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct DisparityIndex {
    RunningMean mean;
    std::size_t period_;

    static Result<DisparityIndex> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return DisparityIndex{RunningMean(period), period};
    }
    std::optional<double> update(double x) {
        std::optional<double> m = mean.step(x);
        if (!m) return std::nullopt;
        if (*m == 0.0) return 0.0;
        return ((x - *m) * 100.0) / *m;
    }
    // SMA's exact column road, then each row's distance from its mean (a
    // row without a mean keeps the road's NaN, as a NaN mean does).
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        sma_batch_exact(mean, in, n, out, out_n);
        for (std::size_t i = 0; i < n; ++i) {
            const double m = out[i];
            if (m != m) continue;
            out[i] = m == 0.0 ? 0.0 : ((in[i] - m) * 100.0) / m;
        }
    }
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
