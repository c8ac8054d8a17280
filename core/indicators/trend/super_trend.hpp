// SuperTrend: a band of multiplier ATRs around the median price that only
// tightens while the trend lasts; answers the supporting band and the trend
// direction (+1 up, -1 down).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/indicators/volatility/atr.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Each update builds raw bands from the ATR and the median, then settles them against the previous
// bar's bands, close and direction, which are the state carried besides the ATR.
struct SuperTrend {
    struct Bands {
        double upper;
        double lower;
        double close;
        double direction;
    };
    AtrState atr;
    std::optional<Bands> bands;
    double multiplier = 3.0;
    std::size_t atr_period = 10;

    static Result<SuperTrend> create(std::size_t atr_period, double multiplier) {
        if (!(is_finite(multiplier) && multiplier > 0.0)) return CoreError::non_positive_multiplier();
        if (atr_period == 0) return CoreError::period_zero();
        if (atr_period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        SuperTrend s;
        s.atr = AtrState(atr_period);
        s.multiplier = multiplier;
        s.atr_period = atr_period;
        return s;
    }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) {
        const auto a = atr_step(atr, c.high, c.low, c.close);
        if (!a) return std::nullopt;
        const double m = midpoint(c.high, c.low);
        const double w = *a * multiplier;
        const double basic_upper = m + w;
        const double basic_lower = m - w;
        Bands b;
        // The first bar with an ATR has no earlier bands to hold to, so it takes the raw ones and
        // starts as an uptrend.
        if (!bands) {
            b = {basic_upper, basic_lower, c.close, 1.0};
        } else {
            const Bands& p = *bands;
            // The upper band falls freely but rises only after a close above it: from 110, a raw
            // 112 is ignored if the previous close was 108 and taken if it was 111. The lower band
            // mirrors this.
            b.upper = (basic_upper < p.upper || p.close > p.upper) ? basic_upper : p.upper;
            b.lower = (basic_lower > p.lower || p.close < p.lower) ? basic_lower : p.lower;
            // The close is tested against the band just settled and must pass it strictly; a close
            // equal to it keeps the trend.
            if (p.direction < 0.0)
                b.direction = c.close > b.upper ? 1.0 : -1.0;
            else
                b.direction = c.close < b.lower ? -1.0 : 1.0;
            b.close = c.close;
        }
        bands = b;
        // A flip switches bands on the same bar: in a downtrend, a close of 111 over an upper band
        // of 110 already answers the lower band and 1.0.
        return std::array<double, 2>{b.direction > 0.0 ? b.lower : b.upper, b.direction};
    }
    void reset() {
        atr.reset();
        bands.reset();
    }
    bool is_ready() const { return bands.has_value(); }
    std::size_t warmup_period() const { return atr_period; }
    std::tuple<std::size_t, double> params() const { return {atr_period, multiplier}; }
};

}  // namespace brenzo::core
