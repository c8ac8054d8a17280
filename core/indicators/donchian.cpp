/*
 * Keeps the last period candles and, once that window is full, answers the highest high, the
 * midpoint and the lowest low, in that order. Each step scans the whole window again, so its cost
 * grows with the period.
 */
#include "core/indicators/donchian.hpp"

#include <limits>

#include "core/numeric.hpp"

namespace brenzo::core {

Result<Donchian> Donchian::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Donchian{Ring<Candle>(period)};
}

std::optional<std::array<double, 3>> donchian_step(Donchian& s, const Candle& c) {
    if (s.window.full()) s.window.pop_front();
    s.window.push_back(c);
    if (!s.window.full()) return std::nullopt;
    // Infinite starting values let the first finite high and low replace them.
    double hh = -std::numeric_limits<double>::infinity();
    double ll = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < s.window.size(); ++i) {
        const Candle& b = s.window[i];
        if (b.high > hh) hh = b.high;
        if (b.low < ll) ll = b.low;
    }
    return std::array<double, 3>{hh, midpoint(hh, ll), ll};
}

std::optional<std::array<double, 3>> Donchian::update(const Candle& c) { return donchian_step(*this, c); }


}  // namespace brenzo::core
