// VWAP over the last `period` bars. The running sums are rebuilt exactly on
// the update that first fills the window and every `period` updates after.
// Whether the window carries volume is decided from the window itself (its
// count of nonzero volumes), not from the running sum: a window of zero
// volumes answers nothing and is not ready, one with volume always answers,
// so the answer and is_ready agree whatever rounding the sums have kept.
// A window whose bars with volume are of one typical price answers it (a
// window of one bar included): the rounded price-volumes need not divide
// back to it.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/blocks/window_sum.hpp"
#include "core/indicators/volume/money_flow.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct RollingVwap {
    WindowSum price_volume;
    WindowSum volume;
    std::size_t since_rebuild = 0;
    LevelRun equal;  // of the bars with volume: equal typical prices in a row

    static Result<RollingVwap> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return RollingVwap{WindowSum(period), WindowSum(period)};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        price_volume.evict();
        volume.evict();
        const double tp = typical_price(c.high, c.low, c.close);
        price_volume.append(tp * c.volume);
        volume.append(c.volume);
        if (c.volume != 0.0) equal.take(tp);
        if (++since_rebuild >= period()) {
            price_volume.rebuild();
            volume.rebuild();
            since_rebuild = 0;
        }
        settle_weighted(price_volume, volume);
        if (!is_ready()) return std::nullopt;
        // The window's bars with volume are the newest `nonzero` of them.
        return equal.run >= volume.nonzero ? equal.last : price_volume.sum / volume.sum;
    }
    void reset() {
        price_volume.reset();
        volume.reset();
        since_rebuild = 0;
        equal.reset();
    }
    // The volume sum is positive exactly when some volume of the window is.
    bool is_ready() const { return volume.full() && volume.sum > 0.0; }
    std::size_t warmup_period() const { return period(); }
    std::size_t period() const { return volume.period(); }
};

}  // namespace brenzo::core
