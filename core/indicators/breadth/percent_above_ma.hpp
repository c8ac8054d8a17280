// The percentage of members flagged as above their moving average.
#pragma once
#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

// count * 100 / members, the product first.
inline double percent_of_members(std::size_t count, const CrossSection& x) {
    return (as_float(count) * 100.0) / as_float(x.members);
}

struct PercentAboveMa : BreadthFigure<PercentAboveMa> {
    static double figure(const CrossSection& x) { return percent_of_members(x.above_ma, x); }
};

}  // namespace brenzo::core
