// Twiggs money flow: the bar flow over the true range (widened by the previous
// close) and the volume, each smoothed by a Wilder average in its incremental
// form (x - previous) / n + previous, seeded by the plain mean of the first n
// bars after the first; answers their ratio, 0.0 on a zero smoothed volume.
#pragma once
#include <cstddef>
#include <optional>
#include <utility>

#include "core/ohlcv.hpp"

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
        const double bar_flow =
            range > 0.0 ? (((c.close + c.close) - true_high) - true_low) * c.volume / range : 0.0;
        if (seeded) {
            const double len = static_cast<double>(n);
            flow = (bar_flow - flow) / len + flow;
            volume = (c.volume - volume) / len + volume;
        } else {
            flow_seed = bar_flow + flow_seed;
            volume_seed = c.volume + volume_seed;
            if (++seed_count != n) return std::nullopt;
            flow = flow_seed / static_cast<double>(seed_count);
            volume = volume_seed / static_cast<double>(seed_count);
            seeded = true;
        }
        const double v = volume != 0.0 ? flow / volume : 0.0;
        last_value = v;
        return v;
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
