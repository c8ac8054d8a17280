// Qstick: the simple mean of the candle body, close - open.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/indicators/moving_averages/sma.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Qstick {
    RunningMean mean;
    std::size_t period_;

    static Result<Qstick> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Qstick{RunningMean(period), period};
    }
    std::optional<double> update(const Candle& c) { return mean.step(c.close - c.open); }
    // Blocks of rows: where every open and close is finite (the bar's rules
    // then hold), the bodies through SMA's exact column road; a block with a
    // row that is not, row by row, its bar judged as update's.
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const double *o = cols[0].data(), *c = cols[1].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        constexpr std::size_t B = 2048;
        double body[B];
        for (std::size_t i = 0; i < n; i += B) {
            const std::size_t m = n - i < B ? n - i : B;
            if (bodies(o + i, c + i, m, body)) {
                sma_batch_exact(mean, body, m, out + i, m);
                continue;
            }
            for (std::size_t k = i; k < i + m; ++k) {
                const double a = o[k], z = c[k];
                const Candle bar{a, a < z ? z : a, z < a ? z : a, z, 0.0, 0};
                if (!(is_finite(a) && is_finite(z)))
                    if (Status e = candle_check(bar.open, bar.high, bar.low, bar.close, 0.0)) return e;
                put_answer(out + k, update(bar));
            }
        }
        return std::nullopt;
    }
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }

private:
    // body[k] = c[k] - o[k], and whether every o[k] and c[k] is finite.
    [[gnu::optimize("vect-cost-model=dynamic", "no-trapping-math")]] static bool bodies(
        const double* __restrict o, const double* __restrict c, std::size_t m, double* __restrict body) {
        double bad = 0.0;
        for (std::size_t k = 0; k < m; ++k) {
            body[k] = c[k] - o[k];
            bad += (o[k] - o[k] == 0.0) & (c[k] - c[k] == 0.0) ? 0.0 : 1.0;
        }
        return bad == 0.0;
    }
};

}  // namespace brenzo::core
