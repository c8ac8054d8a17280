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
        std::size_t high = 0, low = 0;
        bool any = false;
        double most = -std::numeric_limits<double>::infinity();
        double least = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < h.size(); ++i) {
            if (h[i] > most) {
                high = i;
                most = h[i];
            }
            if (h[i] > 0.0 && h[i] < least) {
                low = i;
                least = h[i];
                any = true;
            }
        }
        if (!any) low = high;
        const BinTie tie(w.bars().size());
        high = point_of_control(h, w.bars().size());
        for (std::size_t i = 0; any && i < low; ++i)
            if (h[i] > 0.0 && !tie.above(h[i], least)) {
                low = i;
                break;
            }
        return {s.centre(high), s.centre(low)};
    }
};

using HighLowVolumeNodes = RollingProfile<VolumeNodesReading>;

}  // namespace brenzo::core
