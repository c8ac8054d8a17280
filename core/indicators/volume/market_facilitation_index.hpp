// Market facilitation index: the bar's range per unit of volume; a bar
// without volume answers nothing and changes nothing.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

struct MarketFacilitationIndex {
    double last_value = 0.0;
    bool has_value = false;

    static Result<MarketFacilitationIndex> create() { return MarketFacilitationIndex{}; }
    std::optional<double> update(const Candle& c) {
        if (c.volume == 0.0) return std::nullopt;
        last_value = (c.high - c.low) / c.volume;
        has_value = true;
        return last_value;
    }
    void reset() { *this = MarketFacilitationIndex{}; }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
