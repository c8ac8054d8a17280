// Trade volume imbalance over the last `window` trades:
// (buy volume - sell volume) / (buy volume + sell volume), in [-1, 1].
//
// The oldest trade leaves before the new one enters, the running sums are
// re-summed exactly every `window` trades, and a side whose trades in the
// window all have size zero sums to exactly 0.0 (counted, not subtracted), so
// a window of zero-size trades answers exactly 0.0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/inputs/trade.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct TradeImbalance : TradeInput<TradeImbalance> {
    struct Volumes {
        double buy, sell;
    };
    Ring<Volumes> volumes;
    double buy_volume = 0.0;
    double sell_volume = 0.0;
    std::size_t buys_nonzero = 0;  // entries in the window with a non-zero buy volume
    std::size_t sells_nonzero = 0;
    std::size_t since_resum = 0;

    static Result<TradeImbalance> create(std::size_t window) {
        if (Status e = check_period(window)) return *e;
        TradeImbalance s;
        s.volumes = Ring<Volumes>(window);
        return s;
    }
    std::optional<double> step(const Trade& t) {
        if (volumes.full()) {
            const Volumes o = volumes.pop_front();
            buy_volume = buy_volume - o.buy;
            sell_volume = sell_volume - o.sell;
            buys_nonzero -= o.buy != 0.0;
            sells_nonzero -= o.sell != 0.0;
        }
        const Volumes v = t.is_buy ? Volumes{t.size, 0.0} : Volumes{0.0, t.size};
        volumes.push_back(v);
        buy_volume = v.buy + buy_volume;
        sell_volume = v.sell + sell_volume;
        buys_nonzero += v.buy != 0.0;
        sells_nonzero += v.sell != 0.0;
        if (++since_resum >= volumes.capacity()) {
            double b = 0.0, s = 0.0;
            for (std::size_t i = 0; i < volumes.size(); ++i) {
                b = b + volumes[i].buy;
                s = s + volumes[i].sell;
            }
            buy_volume = b;
            sell_volume = s;
            since_resum = 0;
        }
        if (buys_nonzero == 0) buy_volume = 0.0;
        if (sells_nonzero == 0) sell_volume = 0.0;
        if (!volumes.full()) return std::nullopt;
        const double total = sell_volume + buy_volume;
        if (total <= 0.0) return 0.0;
        return (buy_volume - sell_volume) / total;
    }
    void reset() {
        volumes.clear();
        buy_volume = 0.0;
        sell_volume = 0.0;
        buys_nonzero = 0;
        sells_nonzero = 0;
        since_resum = 0;
    }
    bool is_ready() const { return volumes.full(); }
    std::size_t warmup_period() const { return volumes.capacity(); }
};

}  // namespace brenzo::core
