// ProfileShape: where the point of control of the last `period` candles'
// volume profile sits among its bins: +1.0 in the upper third, -1.0 in the
// lower third, 0.0 between.
#pragma once
#include <cstddef>

#include "core/indicators/profiles/price_bin_profile.hpp"

namespace brenzo::core {

struct ShapeReading {
    static constexpr BinWeight weight = BinWeight::Volume;
    static Status check(std::size_t period, std::size_t bins) {
        if (Status e = check_period(period)) return e;
        if (bins < 3) return CoreError::invalid_period("profile shape needs bins >= 3");
        if (bins > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return std::nullopt;
    }

    // A window without range leaves the bins at zero: bin 0, the lower third.
    double read(const PriceSpan&, ProfileWindow& w) const {
        const std::size_t p = point_of_control(w.hist(), w.bars().size());
        const std::size_t third = w.bins() / 3;
        if (p >= w.bins() - third) return 1.0;
        if (p < third) return -1.0;
        return 0.0;
    }
};

using ProfileShape = RollingProfile<ShapeReading>;

}  // namespace brenzo::core
