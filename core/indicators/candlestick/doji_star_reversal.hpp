// The morning and evening doji stars: a long bar against the pattern's
// direction, a doji whose body gaps beyond its close, and a bar of the
// pattern's colour beyond the doji that closes deep back into the first body.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

template <bool Up>
struct DojiStarReversalRule {
    using D = Direction<Up>;
    static constexpr std::size_t span = 3;
    double penetration = 0.3;  // how far into the first body bar 3 must close

    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        const V r1 = b1.range(), body1 = D::against(b1);
        // The doji's body end that faces bars 1 and 3, and bar 3's end facing it.
        const V star = Up ? b2.top() : b2.bottom();
        const V facing = Up ? b3.bottom() : b3.top();
        const V deep = Up ? b1.c + body1 * penetration : b1.c - body1 * penetration;
        const auto t = ties_on_demand(b1, b3);
        // The prices' own compares first: a step rarely gets past them.
        return D::beyond(facing, star) && D::beyond(b3.c, b3.o) && D::beyond(b1.c, star) && r1 > 0.0 &&
                       b2.range() > 0.0 && t.at_least(body1, 0.5 * r1) && b2.doji(0.1) &&
                       (Up ? t.above(b3.c, deep) : t.below(b3.c, deep))
                   ? D::sign
                   : 0.0;
    }
};

}  // namespace brenzo::core
