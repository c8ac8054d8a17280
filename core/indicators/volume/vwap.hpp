// Volume-weighted average price of the typical price over every bar since
// construction or reset. VwapSums is the cumulative pair AnchoredVWAP restarts.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/volume/money_flow.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct VwapSums {
    double price_volume = 0.0;
    double volume = 0.0;
    bool has_value = false;
    OnePrice weighted;  // the typical prices of the bars with volume

    // Both sums advance on every bar; no value while the volume sum is 0.
    // Bars with volume of one typical price answer it (the rounded sums of
    // its price-volumes need not divide back to it); a bar without volume
    // has no weight, whatever its price.
    [[gnu::always_inline]] std::optional<double> add(const Candle& c) {
        const double tp = typical_price(c.high, c.low, c.close);
        price_volume = tp * c.volume + price_volume;
        volume = c.volume + volume;
        weighted.take(tp, c.volume);
        if (volume == 0.0) return std::nullopt;
        has_value = true;
        return weighted.mixed ? price_volume / volume : weighted.level;
    }
};

struct Vwap {
    VwapSums sums;

    static Result<Vwap> create() { return Vwap{}; }
    std::optional<double> update(const Candle& c) { return sums.add(c); }
    void reset() { sums = VwapSums{}; }
    bool is_ready() const { return sums.has_value; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
