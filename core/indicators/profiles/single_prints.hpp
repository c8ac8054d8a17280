// SinglePrints: the number of price bins that exactly one of the last
// `period` candles touched, in their time-price (count) profile.
#pragma once
#include <cstddef>

#include "core/indicators/profiles/price_bin_profile.hpp"

namespace brenzo::core {

struct SinglePrintReading {
    static constexpr BinWeight weight = BinWeight::Count;
    static Status check(std::size_t period, std::size_t bins) { return check_profile_sizes(period, bins); }

    // A window at one price has no bins to count.
    double read(const PriceSpan& s, ProfileWindow& w) const {
        if (!s.ranged) return 0.0;
        std::size_t singles = 0;
        for (double v : w.hist()) singles += v == 1.0;
        return static_cast<double>(singles);
    }
};

using SinglePrints = RollingProfile<SinglePrintReading>;

}  // namespace brenzo::core
