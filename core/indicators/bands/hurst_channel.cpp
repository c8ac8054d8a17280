/*
 * Pushes each candle's high and low into two rings and its close into a running mean, then places
 * the outer lines at the mean plus and minus the multiplier times the window's range.
 */
#include "core/indicators/bands/hurst_channel.hpp"

#include "core/blocks/window_extremes.hpp"

namespace brenzo::core {

Result<HurstChannel> HurstChannel::create(std::size_t period, double multiplier) {
    if (Status e = check_multiplier(multiplier)) return *e;
    if (Status e = check_period(period)) return *e;
    HurstChannel h;
    h.highs = Ring<double>(period);
    h.lows = Ring<double>(period);
    h.mean = RunningMean(period);
    h.multiplier = multiplier;
    return h;
}

std::optional<std::array<double, 3>> hurst_channel_step(HurstChannel& s, const Candle& c) {
    // Both rings have the same capacity and get the same pushes, so testing one covers both.
    if (s.highs.full()) {
        s.highs.pop_front();
        s.lows.pop_front();
    }
    s.highs.push_back(c.high);
    s.lows.push_back(c.low);
    const std::optional<double> m = s.mean.step(c.close);
    if (!m) return std::nullopt;
    // The multiplier applies to each side: a highest high of 12, a lowest low of 8 and 0.5 give d
    // = 2, so a mean of 10 yields 12, 10, 8.
    const double d = (window_max(s.highs) - window_min(s.lows)) * s.multiplier;
    return std::array<double, 3>{*m + d, *m, *m - d};
}

std::optional<std::array<double, 3>> HurstChannel::update(const Candle& c) { return hurst_channel_step(*this, c); }


}  // namespace brenzo::core
