// TD Differential: two lower closes with buying pressure up and selling
// pressure down answer +1.0; two higher closes with buying pressure down and
// selling pressure up -1.0. Pressures are measured from the true high and low;
// two pressures equal as decimals (within the rounding of the prices they are
// differences of) are neither up nor down.
#pragma once
#include "core/blocks/decimal_ties.hpp"
#include "core/indicators/sequential/td_signal_frame.hpp"

namespace brenzo::core {

struct TdDifferentialRule {
    struct Pressure {
        double buying;
        double selling;
        double magnitude;  // the larger magnitude of the true high and low
    };
    // Pressures of bar b against its preceding close q.
    static Pressure pressure(const Candle& b, double q) {
        const double th = b.high > q ? b.high : q;
        const double tl = b.low < q ? b.low : q;
        return {b.close - tl, th - b.close, th > -tl ? th : -tl};
    }
    // The closes first: only two lower (higher) closes ask for the pressures'
    // bound.
    static double signal(const Candle& c, const Candle& p1, const Candle& p2) {
        const bool lower = p2.close > p1.close && p1.close > c.close;
        const bool higher = p1.close < c.close && p2.close < p1.close;
        if (!lower && !higher) [[likely]]
            return 0.0;
        const Pressure now = pressure(c, p1.close);
        const Pressure before = pressure(p1, p2.close);
        const double m = now.magnitude > before.magnitude ? now.magnitude : before.magnitude;
        auto up = [m](double a, double b) { return difference_exceeds(a, b, m); };
        if (lower) return up(before.selling, now.selling) && up(now.buying, before.buying) ? 1.0 : 0.0;
        return up(now.selling, before.selling) && up(before.buying, now.buying) ? -1.0 : 0.0;
    }
};
using TdDifferential = TwoBarSignal<TdDifferentialRule>;

}  // namespace brenzo::core
