// Derivative oscillator: a doubly smoothed RSI minus its simple-mean signal
// line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/indicators/moving_averages/sma.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct DerivativeOscillator {
    RsiState rsi;
    ExponentialAverage smooth1_ema;
    ExponentialAverage smooth2_ema;
    RunningMean signal;
    std::size_t warmup = 29;

    static Result<DerivativeOscillator> create(std::size_t rp, std::size_t s1, std::size_t s2, std::size_t sp) {
        if (Status e = check_periods(rp, s1, s2, sp)) return *e;
        auto r = rsi_new(rp);
        if (!r) return r.error();
        if (s1 > MAX_PERIOD || s2 > MAX_PERIOD || sp > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return DerivativeOscillator{std::move(r).value(), ExponentialAverage(s1), ExponentialAverage(s2),
                                    RunningMean(sp), rp + s1 + s2 + sp - 2};
    }
    // The smoothed RSI of an RSI answer r: nothing while either average
    // seeds or where a value is not finite.
    [[gnu::always_inline]] std::optional<double> smoothed(double r) {
        if (!is_finite(r)) return std::nullopt;
        const std::optional<double> s1 = smooth1_ema.step(r);
        if (!s1 || !is_finite(*s1)) return std::nullopt;
        return smooth2_ema.step(*s1);
    }
    std::optional<double> update(double x) {
        const std::optional<double> r = rsi_step(rsi, x);
        if (!r) return std::nullopt;
        const std::optional<double> s2 = smoothed(*r);
        if (!s2) return std::nullopt;
        const std::optional<double> sig = signal.step(*s2);
        if (!sig) return std::nullopt;
        return *s2 - *sig;
    }
    // In blocks: RSI's exact column road, the smoothing row by row, and the
    // signal's exact column road over the smoothed values (all finite) that
    // the rows gave; the other rows answer nothing, as in the step.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        assert_batch_lengths(n, out_n);
        constexpr std::size_t BLOCK = 512;
        double r[BLOCK], v[BLOCK], sig[BLOCK];
        std::uint16_t rows[BLOCK];
        for (std::size_t from = 0; from < n; from += BLOCK) {
            const std::size_t m = n - from < BLOCK ? n - from : BLOCK;
            rsi_batch(rsi, in + from, m, r, m);
            std::size_t c = 0;
            for (std::size_t k = 0; k < m; ++k) {
                out[from + k] = NO_VALUE;
                const std::optional<double> s2 = smoothed(r[k]);
                if (!s2 || !is_finite(*s2)) continue;
                v[c] = *s2;
                rows[c++] = static_cast<std::uint16_t>(k);
            }
            if (c == 0) continue;
            sma_batch_exact(signal, v, c, sig, c);
            for (std::size_t j = 0; j < c; ++j) out[from + rows[j]] = v[j] - sig[j];
        }
    }
    void reset() {
        rsi.reset();
        smooth1_ema.reset();
        smooth2_ema.reset();
        signal.reset();
    }
    bool is_ready() const { return signal.ready(); }
    std::size_t warmup_period() const { return warmup; }
};

}  // namespace brenzo::core
