// Chaikin money flow: the money-flow volume of the last `period` bars over
// their volume, 0.0 for a window without volume. The sums are plain running
// sums, but the window decides what they cannot: a window of zero volumes
// answers 0.0 exactly (its sums are exactly zero, whatever rounding the
// running sums kept), one with volume always divides by a positive sum, and a
// sum spoilt by an overflowing bar is rebuilt once that bar has left.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/window_sum.hpp"
#include "core/indicators/volume/money_flow.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct ChaikinMoneyFlow {
    WindowSum flow;
    WindowSum volume;

    static Result<ChaikinMoneyFlow> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ChaikinMoneyFlow{WindowSum(period), WindowSum(period)};
    }
    std::optional<double> update(const Candle& c) {
        flow.push(money_flow_volume(c.high, c.low, c.close, c.volume));
        volume.push(c.volume);
        settle_weighted(flow, volume);
        if (!volume.full()) return std::nullopt;
        return volume.sum != 0.0 ? flow.sum / volume.sum : 0.0;
    }
    void reset() {
        flow.reset();
        volume.reset();
    }
    bool is_ready() const { return volume.full(); }
    std::size_t warmup_period() const { return period(); }
    std::size_t period() const { return volume.period(); }
};

}  // namespace brenzo::core
