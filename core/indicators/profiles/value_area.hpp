// ValueArea: the point of control of the last `period` candles' volume
// profile and the value area around it, the run of bins that holds
// `value_area_pct` of the window's volume, reported by its outer bin edges.
// CompositeProfile is the same reading with the bin centres.
#pragma once
#include <array>
#include <cstddef>
#include <tuple>

#include "core/indicators/profiles/price_bin_profile.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

inline constexpr const char* VALUE_AREA_PCT_MESSAGE = "value_area_pct must be in (0, 1]";

// (poc, vah, val). Edges: vah and val are the outer edges of the value
// area's end bins; otherwise their centres. The two classes report a bad
// fraction under different error kinds.
template <bool Edges>
struct ValueAreaReading {
    double fraction;

    static constexpr BinWeight weight = BinWeight::Volume;
    static Status check(std::size_t period, std::size_t bins, double fraction) {
        if (Status e = check_profile_sizes(period, bins)) return e;
        if (!(is_finite(fraction) && fraction > 0.0 && fraction <= 1.0))
            return Edges ? CoreError::invalid_period(VALUE_AREA_PCT_MESSAGE)
                         : CoreError::invalid_parameter(VALUE_AREA_PCT_MESSAGE);
        return std::nullopt;
    }

    std::array<double, 3> read(const PriceSpan& s, ProfileWindow& w) const {
        if (!s.ranged) return {s.low, s.low, s.low};
        const std::size_t terms = w.bars().size();
        const std::size_t p = point_of_control(w.hist(), terms);
        const BinRun run = grow_value_area(w.hist(), p, fraction, terms);
        if constexpr (Edges) return {s.centre(p), s.upper_edge(run.upper), s.lower_edge(run.lower)};
        else return {s.centre(p), s.centre(run.upper), s.centre(run.lower)};
    }
};

using ValueArea = RollingProfile<ValueAreaReading<true>>;

inline std::tuple<std::size_t, std::size_t, double> value_area_params(const ValueArea& v) {
    return {v.period(), v.bin_count(), v.reading.fraction};
}

}  // namespace brenzo::core
