// The Heikin-Ashi oscillator: the exponential average (`period`) of the
// Heikin-Ashi body, ha_close - ha_open.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/indicators/price_transforms/heikin_ashi.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct HeikinAshiOscillator {
    HeikinAshiStep ha;
    ExponentialAverage average;

    static Result<HeikinAshiOscillator> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return HeikinAshiOscillator{{}, ExponentialAverage(period)};
    }
    // A candle whose Heikin-Ashi values overflow answers None and changes
    // nothing. A finite candle has a finite body (|ha_open| stays below 2/3
    // and |ha_close| below 1/4 of the largest double) and is kept; its body
    // enters the average unless the seed sum would overflow (then None, the
    // average as it was).
    std::optional<double> update(const Candle& k) {
        const HaCandle candle = ha.next(k.open, k.high, k.low, k.close);
        if (!all_finite(candle)) return std::nullopt;
        ha.keep(candle);
        ExponentialAverage next = average;
        const std::optional<double> v = next.step(candle[3] - candle[0]);
        if (!finite_average(next)) return std::nullopt;
        average = next;
        return v;
    }
    // Blocks of rows within the bound once the average is seeded: the
    // Heikin-Ashi chain and the bodies in one pass, then the average's chain;
    // the other rows by the step, the rows' rules judged before them.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        assert_batch_lengths(cols[0].size(), out_len);
        return ha_blocks(
            *this, cols,
            [&](std::size_t i, std::size_t m) {
                std::size_t k = i;
                for (; k < i + m && !average.seeded; ++k)
                    put_answer(out + k, update(Candle{cols[0][k], cols[1][k], cols[2][k], cols[3][k], 0.0, 0}));
                if (k < i + m) seeded_rows(cols[0].data() + k, cols[1].data() + k, cols[2].data() + k,
                                           cols[3].data() + k, i + m - k, out + k);
                return true;
            },
            [&](const Candle& bar, std::size_t k) { put_answer(out + k, update(bar)); });
    }
    void reset() {
        ha.reset();
        average.reset();
    }
    bool is_ready() const { return average.seeded; }
    std::size_t warmup_period() const { return average.period; }

private:
    // Rows [0, m), m <= HA_BLOCK, within the bound, the average seeded.
    void seeded_rows(const double* o, const double* h, const double* l, const double* c, std::size_t m,
                     double* out) {
        double body[HA_BLOCK];
        double po, pc;
        std::size_t k = 0;
        if (!ha.has_previous) {
            ha.keep(ha.next(o[0], h[0], l[0], c[0]));
            body[0] = ha.previous[3] - ha.previous[0];
            k = 1;
        }
        po = ha.previous[0];
        pc = ha.previous[3];
        for (; k < m; ++k) {
            const double ho = midpoint(po, pc);
            const double hc = (((o[k] + h[k]) + l[k]) + c[k]) * 0.25;
            body[k] = hc - ho;
            po = ho;
            pc = hc;
        }
        ha.previous = {po, std::max(std::max(h[m - 1], po), pc), std::min(std::min(l[m - 1], po), pc), pc};
        const double alpha = average.alpha, d = average.one_minus_alpha;
        double t = average.value;
        for (k = 0; k < m; ++k) {
            t = std::fma(alpha, body[k], d * t);
            out[k] = t;
        }
        average.value = t;
    }
};

}  // namespace brenzo::core
