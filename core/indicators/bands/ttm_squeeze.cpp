/*
 * Steps a Bollinger band, a simple mean and an average true range with the same bar, then compares
 * the band with the channel of true ranges for the squeeze flag. The momentum comes from a line
 * fitted to the closes in the ring, each less a common reference level. The three rings move
 * together, so one fullness test serves them all.
 */
#include "core/indicators/bands/ttm_squeeze.hpp"

#include "core/blocks/window_extremes.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

Result<TtmSqueeze> TtmSqueeze::create(std::size_t period, double bb_mult, double kc_mult) {
    if (period < 2) return CoreError::invalid_period("TTM squeeze needs period >= 2 for the momentum regression");
    if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    if (check_multiplier(bb_mult) || check_multiplier(kc_mult)) return CoreError::non_positive_multiplier();
    TtmSqueeze t;
    t.atr = AtrState(period);
    t.highs = Ring<double>(period);
    t.lows = Ring<double>(period);
    t.closes = Ring<double>(period);
    t.band = BollingerState(period, bb_mult);
    t.mean = RunningMean(period);
    t.period = period;
    t.kc_mult = kc_mult;
    const double n = static_cast<double>(period);
    const double b = (n - 1.0) * n;
    t.sum_x = 0.5 * b;
    // For n = 5, b is 20 and sum_x is 10, so this is 9 * 20 / 6 * 5 - 100 = 50. For n = 1 it would
    // be zero, hence the lower limit of 2 on the period.
    t.denominator = ((((n + n) - 1.0) * b / 6.0) * n) - t.sum_x * t.sum_x;
    return t;
}

// Clears the history only; the period, `kc_mult` and the two sums follow from the parameters and
// stay valid.
void TtmSqueeze::reset() {
    atr.reset();
    highs.clear();
    lows.clear();
    closes.clear();
    band.reset();
    mean.reset();
}

std::optional<std::array<double, 2>> ttm_squeeze_step(TtmSqueeze& s, double high, double low, double close) {
    if (s.highs.full()) {
        s.highs.pop_front();
        s.lows.pop_front();
        s.closes.pop_front();
    }
    s.highs.push_back(high);
    s.lows.push_back(low);
    s.closes.push_back(close);
    const std::optional<BollingerRow> bb = bollinger_step(s.band, close);
    const std::optional<double> sma = s.mean.step(close);
    const std::optional<double> atr = atr_step(s.atr, high, low, close);
    // The returns wait until all three states have been stepped, so that one still warming up does
    // not make another miss a bar.
    if (!atr) return std::nullopt;
    if (!bb || !sma) return std::nullopt;
    // The mean of a window of equal closes is their value, which their running
    // sum need not give back; the band of such a window is that value.
    const double centre = s.band.flat() ? close : *sma;
    const double a = *atr * s.kc_mult;
    const double kc_lower = centre - a;
    const double kc_upper = a + centre;
    // Touching counts as inside. With centre 100 and a = 3 the channel is 97 to 103, so a band of
    // 98 to 102 gives 1 and one of 96 to 104 gives 0.
    const double squeeze = (kc_lower <= (*bb)[2] && (*bb)[0] <= kc_upper) ? 1.0 : 0.0;
    const double mid = midpoint(window_max(s.highs), window_min(s.lows));
    // The reference level lies halfway between the mean and the middle of the range: a range of 90
    // to 110 and a centre of 104 give 102.
    const double f = midpoint(centre, mid);
    double sy = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < s.closes.size(); ++i) {
        const double y = s.closes[i] - f;
        sy = sy + y;
        sxy = sxy + static_cast<double>(i) * y;
    }
    const double n = static_cast<double>(s.period);
    const double slope = (sxy * n - sy * s.sum_x) / s.denominator;
    const double intercept = (sy - s.sum_x * slope) / n;
    // The line's height at the newest close, x = n - 1: differences of -1, 0, 1 give slope 1 and
    // intercept -1, so the momentum is 1.
    const double momentum = (n - 1.0) * slope + intercept;
    return std::array<double, 2>{squeeze, momentum};
}

std::optional<std::array<double, 2>> TtmSqueeze::update(const Candle& c) {
    return ttm_squeeze_step(*this, c.high, c.low, c.close);
}


}  // namespace brenzo::core
