/*
 * Keeps the last 2k + 1 candles and, once that many are held, tests the middle one against the k
 * on either side whenever a candle arrives. A level found this way stays as the band until a newer
 * fractal replaces it, and it first shows k candles after its own.
 */
#include "core/indicators/bands/fractal_chaos_bands.hpp"


namespace brenzo::core {

Result<FractalChaosBands> FractalChaosBands::create(std::size_t k) {
    if (Status e = check_period(k)) return *e;
    FractalChaosBands f;
    f.window = Ring<Candle>(2 * k + 1);  // k <= MAX_PERIOD: no wrap-around
    f.k = k;
    return f;
}

std::optional<std::array<double, 2>> fractal_chaos_step(FractalChaosBands& s, const Candle& c) {
    if (s.window.full()) s.window.pop_front();
    s.window.push_back(c);
    if (s.window.full()) {
        const Candle& centre = s.window[s.k];
        bool is_high = true, is_low = true;
        for (std::size_t i = 0; i < s.window.size(); ++i) {
            if (i == s.k) continue;
            const Candle& b = s.window[i];
            // An equal neighbour also disqualifies the centre: with k = 1, highs of 5, 5, 4 give
            // no fractal high.
            if (!(b.high < centre.high)) is_high = false;
            if (!(b.low > centre.low)) is_low = false;
        }
        if (is_high) s.upper = centre.high;
        if (is_low) s.lower = centre.low;
    }
    // The two sides are found independently, so nothing is returned until each has been set once.
    if (s.upper && s.lower) return std::array<double, 2>{*s.upper, *s.lower};
    return std::nullopt;
}

std::optional<std::array<double, 2>> FractalChaosBands::update(const Candle& c) {
    return fractal_chaos_step(*this, c);
}


}  // namespace brenzo::core
