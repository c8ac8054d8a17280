// Better volume: a code per bar from how its volume compares with the
// earlier bars of the window: 4 climax and churn, 3 / -3 climax on an up /
// down bar, 2 high-volume churn, 1 low volume, 0 none. Climax is the largest
// volume * range, churn the largest volume per unit of (positive) range, low
// volume the smallest volume; all strict. A range is a difference of two
// prices written in decimals, so products and quotients that the decimals
// make equal (a range of 0.03 at 10.05 and at 20.05) round apart: each
// figure carries its rounding bound (MEASURE_TIE of its volume times its
// largest price, through the quotient for the per-volume), and a bar beats
// the earlier ones only beyond both bounds, as the same bars in whole ticks
// do exactly.
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/blocks/decimal_ties.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// A bar's figures as an earlier bar of the window is compared: each at the
// top of its rounding bound.
struct BarFigure {
    double volume;
    double product;     // volume * range, plus its bound
    bool positive;      // range > 0
    double per_volume;  // volume / range, plus its bound; read only when positive
};

struct BetterVolume {
    std::optional<double> last_code;
    Ring<BarFigure> window;

    static Result<BetterVolume> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return BetterVolume{std::nullopt, Ring<BarFigure>(period)};
    }
    std::optional<double> update(const Candle& c) {
        const double r = c.high - c.low;
        // The larger magnitude by a compare (the prices are finite), not fmax.
        const double ah = std::fabs(c.high), al = std::fabs(c.low);
        const double big = ah > al ? ah : al;
        const double per_volume = c.volume / r;
        const double slack = MEASURE_TIE * big;
        const double product = c.volume * r, product_slack = c.volume * slack;
        const double per_volume_slack = per_volume * (slack / r);
        const bool positive = r > 0.0;
        const BarFigure bar{c.volume, product + product_slack, positive, per_volume + per_volume_slack};
        if (window.full())
            window.replace_front(bar);
        else
            window.push_back(bar);
        if (!window.full()) return std::nullopt;
        constexpr double INF = std::numeric_limits<double>::infinity();
        double top_product = -INF, top_per_volume = -INF, least_volume = INF;
        // The earlier figures at the top of their bounds, the new one at the
        // bottom of its own.
        for (std::size_t i = 0; i + 1 < window.size(); ++i) {
            const BarFigure& e = window[i];
            if (e.product > top_product) top_product = e.product;
            if (e.positive && e.per_volume > top_per_volume) top_per_volume = e.per_volume;
            if (e.volume < least_volume) least_volume = e.volume;
        }
        const bool climax = product - product_slack > top_product;
        const bool churn = positive && per_volume - per_volume_slack > top_per_volume;
        double code = 0.0;
        if (climax && churn)
            code = 4.0;
        else if (climax)
            code = c.close >= c.open ? 3.0 : -3.0;
        else if (churn)
            code = 2.0;
        else if (c.volume < least_volume)
            code = 1.0;
        last_code = code;
        return code;
    }
    void reset() {
        last_code.reset();
        window.clear();
    }
    bool is_ready() const { return last_code.has_value(); }
    std::size_t warmup_period() const { return window.capacity(); }
    std::size_t period() const { return window.capacity(); }
};

}  // namespace brenzo::core
