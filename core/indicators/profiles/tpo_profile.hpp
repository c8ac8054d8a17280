// TpoProfile: the time-price-opportunity profile of the last `period`
// candles: for each of `bin_count` equal price bins, how many of the window's
// candles touched it.
#pragma once
#include <cstddef>

#include "core/indicators/profiles/price_bin_profile.hpp"
#include "core/indicators/profiles/volume_profile.hpp"

namespace brenzo::core {

struct TpoBins {
    static constexpr BinWeight weight = BinWeight::Count;
    static Status check(std::size_t period, std::size_t bins) { return check_profile_sizes(period, bins); }

    // A window at one price counts every candle in bin 0.
    BinProfile read(const PriceSpan& s, ProfileWindow& w) const {
        if (!s.ranged) w.hist()[0] = static_cast<double>(w.capacity());
        return {s.low, s.high, w.hist()};
    }
};

using TpoProfile = RollingProfile<TpoBins>;

}  // namespace brenzo::core
