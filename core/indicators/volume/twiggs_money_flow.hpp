// Twiggs money flow: the bar flow over the true range (widened by the previous
// close) and the volume, each smoothed by a Wilder average in its incremental
// form (x - previous) / n + previous, seeded by the plain mean of the first n
// bars after the first; answers their ratio, 0.0 on a zero smoothed volume.
// A bar without volume shrinks both averages alike (over one bar, to zero);
// once they are too small to keep their bits it holds the last answer (see
// FADE_FLOOR).
//
// Bars near the largest double would leave an infinite flow or volume (and
// then NaN for good) where the true values are finite: a bar flow whose
// product or range overflows is the money-flow volume of the true range (the
// same place of the close, divided before it is multiplied); a smoothing
// step whose difference overflows divides before it subtracts; seed sums that
// overflow go on at 2^-25 (room for any window of bars). Ordinary bars keep
// the plain steps' bits.
#pragma once
#include <cstddef>
#include <optional>
#include <utility>

#include "core/indicators/volume/money_flow.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct TwiggsMoneyFlow {
    std::optional<double> prev_close;
    double flow = 0.0;     // smoothed flow, meaningful once seeded
    double volume = 0.0;   // smoothed volume, meaningful once seeded
    bool seeded = false;
    std::optional<double> last_value;
    std::size_t n = 1;
    double flow_seed = 0.0;
    double volume_seed = 0.0;
    std::size_t seed_count = 0;
    bool seeds_scaled = false;  // both seed sums are held at SEED_SCALE

    static Result<TwiggsMoneyFlow> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        TwiggsMoneyFlow t;
        t.n = period;
        return t;
    }
    std::optional<double> update(const Candle& c) {
        const std::optional<double> prev = std::exchange(prev_close, c.close);
        if (!prev) return std::nullopt;
        const double true_high = c.high > *prev ? c.high : *prev;
        const double true_low = c.low < *prev ? c.low : *prev;
        const double range = true_high - true_low;
        double bar_flow = range > 0.0 ? (((c.close + c.close) - true_high) - true_low) * c.volume / range : 0.0;
        if (!is_finite(bar_flow) || !is_finite(range)) [[unlikely]]
            bar_flow = money_flow_volume(true_high, true_low, c.close, c.volume);
        if (seeded) {
            const double len = static_cast<double>(n);
            flow = incremental_step(flow, bar_flow, len);
            volume = incremental_step(volume, c.volume, len);
        } else {
            seed_add(flow_seed, bar_flow);
            seed_add(volume_seed, c.volume);
            if (++seed_count != n) return std::nullopt;
            flow = seed_mean(flow_seed);
            volume = seed_mean(volume_seed);
            seeded = true;
        }
        if (c.volume == 0.0 && volume < FADE_FLOOR && last_value && n > 1) [[unlikely]]
            return last_value;
        const double v = volume != 0.0 ? flow / volume : 0.0;
        last_value = v;
        return v;
    }
    static constexpr double SEED_SCALE = 0x1p-25;

    // (x - previous) / n + previous; when the difference overflows, the two
    // terms are divided apart.
    static double incremental_step(double previous, double x, double len) {
        const double d = x - previous;
        if (is_finite(d)) return d / len + previous;
        return (x / len - previous / len) + previous;
    }
    void seed_add(double& sum, double x) {
        if (!seeds_scaled) {
            const double s = x + sum;
            if (is_finite(s)) {
                sum = s;
                return;
            }
            seeds_scaled = true;
            flow_seed = flow_seed * SEED_SCALE;
            volume_seed = volume_seed * SEED_SCALE;
        }
        sum = x * SEED_SCALE + sum;
    }
    double seed_mean(double sum) const {
        const double count = static_cast<double>(seed_count);
        return seeds_scaled ? sum / count / SEED_SCALE : sum / count;
    }

    void reset() {
        const std::size_t keep = n;
        *this = TwiggsMoneyFlow{};
        n = keep;
    }
    bool is_ready() const { return last_value.has_value(); }
    std::size_t warmup_period() const { return n + 1; }
    std::size_t period() const { return n; }
};

}  // namespace brenzo::core
