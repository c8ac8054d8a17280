/*
 * Finds swing pivots in a sliding window of bars and draws the fork through the latest three. Once
 * the window is full, its centre bar is tested as a swing, and add_pivot keeps the stored pivots
 * alternating between highs and lows. With three held, every bar gets the lines extended to its
 * own index.
 */
#include "core/indicators/bands/andrews_pitchfork.hpp"

#include "core/numeric.hpp"

namespace brenzo::core {

Result<AndrewsPitchfork> AndrewsPitchfork::create(std::size_t strength) {
    if (Status e = check_period(strength)) return *e;
    AndrewsPitchfork p;
    p.strength = strength;
    p.window = Ring<Candle>(2 * strength + 1);  // strength <= MAX_PERIOD: no wrap-around
    return p;
}

namespace {

void add_pivot(AndrewsPitchfork& s, double index, double price, bool high) {
    if (s.pivot_count > 0) {
        Pivot& lastp = s.pivots[s.pivot_count - 1];
        if (lastp.high == high) {
            // Two pivots of one kind in a row: the more extreme one stays, and a tie keeps the
            // earlier.
            if (high ? price > lastp.price : price < lastp.price) {
                lastp.index = index;
                lastp.price = price;
            }
            return;
        }
    }
    if (s.pivot_count == 3) {
        s.pivots[0] = s.pivots[1];
        s.pivots[1] = s.pivots[2];
        s.pivot_count = 2;
    }
    s.pivots[s.pivot_count++] = Pivot{index, price, high};
}

}  // namespace

std::optional<std::array<double, 3>> pitchfork_step(AndrewsPitchfork& s, const Candle& c) {
    ++s.bars;
    if (s.window.full()) s.window.pop_front();
    s.window.push_back(c);
    if (s.window.full()) {
        const std::size_t k = s.strength;
        const Candle& centre = s.window[k];
        bool is_high = true, is_low = true;
        for (std::size_t i = 0; i < s.window.size(); ++i) {
            if (i == k) continue;
            const Candle& b = s.window[i];
            // Strict on both sides: a neighbour with an equal high or low disqualifies the centre.
            if (!(centre.high > b.high)) is_high = false;
            if (!(centre.low < b.low)) is_low = false;
        }
        // The centre lies strength bars back: with strength 2 and 5 bars seen, index 2.
        const double index = static_cast<double>(s.bars - k - 1);
        if (is_high && !is_low) add_pivot(s, index, centre.high, true);
        if (is_low && !is_high) add_pivot(s, index, centre.low, false);
    }
    if (s.pivot_count < 3) return std::nullopt;
    const Pivot& p0 = s.pivots[0];
    const Pivot& p1 = s.pivots[1];
    const Pivot& p2 = s.pivots[2];
    const double x = static_cast<double>(s.bars - 1);
    const double mi = midpoint(p1.index, p2.index);
    const double mp = midpoint(p1.price, p2.price);
    const double slope = (mp - p0.price) / (mi - p0.index);
    const double median = (x - p0.index) * slope + p0.price;
    const double o1 = p1.price - ((p1.index - p0.index) * slope + p0.price);
    const double o2 = p2.price - ((p2.index - p0.index) * slope + p0.price);
    const double hi = o1 > o2 ? o1 : o2;
    const double lo = o1 < o2 ? o1 : o2;
    s.last = std::array<double, 3>{median, hi + median, lo + median};
    return s.last;
}

std::optional<std::array<double, 3>> AndrewsPitchfork::update(const Candle& c) { return pitchfork_step(*this, c); }


}  // namespace brenzo::core
