// Smoothed Heikin-Ashi: the Heikin-Ashi step over exponential averages
// (`period`) of open, high, low and close.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/indicators/price_transforms/heikin_ashi.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct SmoothedHeikinAshi {
    std::array<ExponentialAverage, 4> average;  // open, high, low, close
    HeikinAshiStep ha;

    static Result<SmoothedHeikinAshi> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        const ExponentialAverage a(period);
        return SmoothedHeikinAshi{{a, a, a, a}, {}};
    }
    // None during the warm-up; a candle that would leave an infinity in an
    // average or in the Heikin-Ashi candle answers None and changes nothing.
    std::optional<HaCandle> update(const Candle& k) {
        if (average[0].seeded) [[likely]] {
            // Seeded (the four together), each seed sum finite: the step moves
            // the values alone, held in locals until the candle is kept.
            const double o = average[0].next(average[0].value, k.open);
            const double h = average[1].next(average[1].value, k.high);
            const double l = average[2].next(average[2].value, k.low);
            const double c = average[3].next(average[3].value, k.close);
            if (!(is_finite(o) && is_finite(h) && is_finite(l) && is_finite(c))) return std::nullopt;
            const HaCandle candle = ha.next(o, h, l, c);
            if (!all_finite(candle)) return std::nullopt;
            average[0].value = o;
            average[1].value = h;
            average[2].value = l;
            average[3].value = c;
            ha.keep(candle);
            return candle;
        }
        std::array<ExponentialAverage, 4> next = average;
        const std::optional<double> o = next[0].level_step(k.open);
        const std::optional<double> h = next[1].level_step(k.high);
        const std::optional<double> l = next[2].level_step(k.low);
        const std::optional<double> c = next[3].level_step(k.close);
        for (const ExponentialAverage& a : next)
            if (!finite_average(a)) return std::nullopt;
        if (!o) {  // the four are seeded together
            average = next;
            return std::nullopt;
        }
        const HaCandle candle = ha.next(*o, *h, *l, *c);
        if (!all_finite(candle)) return std::nullopt;
        average = next;
        ha.keep(candle);
        return candle;
    }
    // Blocks of rows within the bound once the averages are seeded: each
    // average's exact column road, then the Heikin-Ashi chain over them in
    // one pass; the other rows by the step, the rows' rules judged before them.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        assert_batch_lengths(cols[0].size() * 4, out_len);
        return ha_blocks(
            *this, cols,
            [&](std::size_t i, std::size_t m) {
                std::size_t k = i;
                for (; k < i + m && !average[0].seeded; ++k)
                    put_answer(out + 4 * k, update(Candle{cols[0][k], cols[1][k], cols[2][k], cols[3][k], 0.0, 0}));
                return k == i + m || seeded_rows(cols, k, i + m - k, out + 4 * k);
            },
            [&](const Candle& bar, std::size_t k) { put_answer(out + 4 * k, update(bar)); });
    }
    void reset() {
        for (ExponentialAverage& a : average) a.reset();
        ha.reset();
    }
    bool is_ready() const { return ha.has_previous; }
    std::size_t warmup_period() const { return average[0].period; }

private:
    // Rows [i, i + m), m <= HA_BLOCK, within the bound, the averages seeded;
    // false (the state part-way moved) where an average's road declines them.
    bool seeded_rows(const std::array<std::span<const double>, 4>& cols, std::size_t i, std::size_t m, double* out) {
        double v[4][HA_BLOCK];
        for (std::size_t j = 0; j < 4; ++j) {
            ExponentialAverage& a = average[j];
            double y = a.value;
            if (fast::ema_exact(cols[j].data() + i, m, a.alpha, a.one_minus_alpha, &y, v[j]) != m) return false;
            a.value = y;
        }
        // The averages are seeded after a kept candle.
        double po = ha.previous[0], pc = ha.previous[3];
        for (std::size_t k = 0; k < m; ++k) {
            const double ho = midpoint(po, pc);
            const double hc = (((v[0][k] + v[1][k]) + v[2][k]) + v[3][k]) * 0.25;
            out[4 * k] = ho;
            out[4 * k + 1] = std::max(std::max(v[1][k], ho), hc);
            out[4 * k + 2] = std::min(std::min(v[2][k], ho), hc);
            out[4 * k + 3] = hc;
            po = ho;
            pc = hc;
        }
        const double* last = out + 4 * (m - 1);
        ha.previous = {last[0], last[1], last[2], last[3]};
        return true;
    }
};

}  // namespace brenzo::core
