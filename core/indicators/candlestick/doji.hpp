// Doji: a body of at most a tenth of the range. Unsigned it answers 1.0; signed
// it answers by where the middle of the body sits: +1.0 in the upper third of
// the range, -1.0 in the lower third, 0.0 in the middle.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct DojiRule {
    static constexpr std::size_t span = 1;
    double tolerance = 0.1;  // the largest body, as a fraction of the range
    bool signed_mode = false;

    template <class V>
    V operator()(const BarOf<V>& b) const {
        if (!signed_mode) return b.doji(tolerance) ? 1.0 : 0.0;
        // The body position, (midpoint - low) / range, against the thirds.
        const auto t = b.ties();
        const V lift = midpoint(b.o, b.c) - b.l, r = b.range();
        return first_of(!b.doji(tolerance), 0.0, t.share_above(lift, r, 2.0 / 3.0), 1.0,
                        t.share_below(lift, r, 1.0 / 3.0), -1.0, 0.0);
    }
};

struct Doji : CandlePattern<DojiRule> {
    static Result<Doji> create(bool is_signed) {
        Doji d;
        d.rule.signed_mode = is_signed;
        return d;
    }
    bool is_signed() const { return rule.signed_mode; }
};
template <>
inline constexpr PatternKernel pattern_kernel<CandlePattern<DojiRule>> = &fast::Kernels::pattern_doji;

}  // namespace brenzo::core
