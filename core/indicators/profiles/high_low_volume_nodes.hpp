// HighLowVolumeNodes: the centres of the fullest bin (hvn) and of the least
// filled bin among those that received volume (lvn) in the volume profile of
// the last `period` candles.
#pragma once
#include <array>
#include <cstddef>
#include <limits>

#include "core/indicators/profiles/price_bin_profile.hpp"

namespace brenzo::core {

struct VolumeNodesReading {
    static constexpr BinWeight weight = BinWeight::Volume;
    static Status check(std::size_t period, std::size_t bins) { return check_profile_sizes(period, bins); }

    // The lowest index wins ties either way (bins within the rounding of the
    // window's shares counting as tied); empty bins are never the low node,
    // and without any volume both nodes are the high node.
    std::array<double, 2> read(const PriceSpan& s, ProfileWindow& w) const {
        if (!s.ranged) return {s.low, s.low};
        const auto h = w.hist();
        const std::size_t terms = w.bars().size();
        const std::size_t high = point_of_control(h, terms);
        std::size_t low = high;
        bool any = false;
        double least = std::numeric_limits<double>::infinity();
        double before = least;  // the least positive bin below the least one
        for (std::size_t i = 0; i < h.size(); ++i)
            if (h[i] > 0.0 && h[i] < least) {
                before = least;
                low = i;
                least = h[i];
                any = true;
            }
        const BinTie tie(terms);
        if (any && !tie.above(before, least)) [[unlikely]]
            for (std::size_t i = 0; i < low; ++i)
                if (h[i] > 0.0 && !tie.above(h[i], least)) {
                    low = i;
                    break;
                }
        return {s.centre(high), s.centre(low)};
    }
};

using HighLowVolumeNodes = RollingProfile<VolumeNodesReading>;

}  // namespace brenzo::core
