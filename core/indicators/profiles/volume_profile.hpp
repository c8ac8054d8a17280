// VolumeProfile: the volume traded in each of `bin_count` equal price bins
// between the lowest low and the highest high of the last `period` candles,
// handed back whole with the span it covers.
#pragma once
#include <cstddef>
#include <span>

#include "core/indicators/profiles/price_bin_profile.hpp"

namespace brenzo::core {

// A whole histogram and its price span; the bins stay valid until the next
// update or reset of the object that answered them.
struct BinProfile {
    double price_low;
    double price_high;
    std::span<const double> bins;
};

struct VolumeBins {
    static constexpr BinWeight weight = BinWeight::Volume;
    static Status check(std::size_t period, std::size_t bins) { return check_profile_sizes(period, bins); }

    // A window at one price puts its whole volume, oldest first, in bin 0.
    BinProfile read(const PriceSpan& s, ProfileWindow& w) const {
        if (!s.ranged) {
            double total = 0.0;
            for (std::size_t i = 0; i < w.bars().size(); ++i) total += w.bars()[i].volume;
            w.hist()[0] = total;
        }
        return {s.low, s.high, w.hist()};
    }
};

using VolumeProfile = RollingProfile<VolumeBins>;

}  // namespace brenzo::core
