// TD Differential: two lower closes with buying pressure up and selling
// pressure down answer +1.0; two higher closes with buying pressure down and
// selling pressure up -1.0. Pressures are measured from the true high and low.
#pragma once
#include "core/indicators/sequential/td_signal_frame.hpp"

namespace brenzo::core {

struct TdDifferentialRule {
    struct Pressure {
        double buying;
        double selling;
    };
    // Pressures of bar b against its preceding close q.
    static Pressure pressure(const Candle& b, double q) {
        const double th = b.high > q ? b.high : q;
        const double tl = b.low < q ? b.low : q;
        return {b.close - tl, th - b.close};
    }
    static double signal(const Candle& c, const Candle& p1, const Candle& p2) {
        const Pressure now = pressure(c, p1.close);
        const Pressure before = pressure(p1, p2.close);
        if (before.selling > now.selling && p2.close > p1.close && p1.close > c.close && now.buying > before.buying)
            return 1.0;
        if (p1.close < c.close && before.selling < now.selling && p2.close < p1.close && now.buying < before.buying)
            return -1.0;
        return 0.0;
    }
};
using TdDifferential = TwoBarSignal<TdDifferentialRule>;

}  // namespace brenzo::core
