// Adaptive RSI: after a plain-mean seed, the gain and loss averages move with
// a smoothing constant set by the efficiency ratio of the last `period`
// changes. `volatility` is a plain running sum.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/oscillators/rsi.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Turns each finite price into a change, splits it into gain and loss, and answers 100 times the
// gain average's share of both averages. The first `period` changes only build the seed sums;
// their means start the averages, which later changes pull along at a rate squared from the
// efficiency ratio. Both windows and `volatility` advance during seeding too, so the ratio covers
// a full window from the first adaptive step. A non-finite input returns nothing and leaves the
// state untouched.
struct AdaptiveRsi {
    static constexpr double SC_SPAN = 0.6021505376344085;  // 2/3 - 2/31 in double arithmetic
    static constexpr double SC_SLOW = 0.06451612903225806;  // 2/31
    static constexpr double SC_FLAT = 0.004162330905306971;  // (2/31) * (2/31)

    std::optional<double> prev;
    std::optional<double> avg_gain;
    std::optional<double> avg_loss;
    std::optional<double> last;
    Ring<double> price_window;
    Ring<double> change_window;
    std::size_t period = 14;
    double volatility = 0.0;
    double seed_gain = 0.0;
    double seed_loss = 0.0;
    std::size_t seed_count = 0;

    static Result<AdaptiveRsi> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        AdaptiveRsi a;
        a.price_window = Ring<double>(period + 1);
        a.change_window = Ring<double>(period);
        a.period = period;
        return a;
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (!prev) {
            prev = x;
            price_window.push_back(x);
            return std::nullopt;
        }
        const double change = x - *prev;
        prev = x;
        // With period + 1 prices held, the front is the price just before the oldest change in
        // change_window, so net move and path cover the same changes.
        if (price_window.full()) price_window.pop_front();
        price_window.push_back(x);
        if (change_window.full()) volatility = volatility - change_window.pop_front();
        const double mag = std::fabs(change);
        change_window.push_back(mag);
        volatility = mag + volatility;
        const double gain = change > 0.0 ? change : 0.0;
        const double loss = change < 0.0 ? -change : 0.0;
        if (avg_gain && avg_loss) {
            double sc;
            if (volatility == 0.0) {
                sc = SC_FLAT;
            } else {
                double er = std::fabs(x - price_window.front()) / volatility;
                // Rounding left in the running sum can turn it slightly negative or smaller than
                // the net move, so the ratio is held to 0..1. With period 2 and prices 10, 11, 13,
                // 12 it is |12 - 11| / (2 + 1), about 0.33, giving sc near 0.07.
                if (0.0 > er) er = 0.0;
                if (1.0 < er) er = 1.0;
                const double t = er * SC_SPAN + SC_SLOW;
                sc = t * t;
            }
            avg_gain = sc * (gain - *avg_gain) + *avg_gain;
            avg_loss = sc * (loss - *avg_loss) + *avg_loss;
            // No change scales both averages alike and keeps the exact ratio;
            // faded averages no longer do.
            if (*avg_gain + *avg_loss < FADE_FLOOR && change == 0.0) [[unlikely]]
                return last;
        } else {
            seed_gain = gain + seed_gain;
            seed_loss = loss + seed_loss;
            if (++seed_count < period) return std::nullopt;
            avg_gain = seed_gain / static_cast<double>(period);
            avg_loss = seed_loss / static_cast<double>(period);
        }
        const double total = *avg_loss + *avg_gain;
        // A flat window with no gains or losses would divide zero by zero, so it reads 50. Changes
        // of +1 and +2 seed averages 1.5 and 0, which read 100.
        last = total == 0.0 ? 50.0 : (*avg_gain / total) * 100.0;
        return last;
    }
    void reset() {
        prev.reset();
        avg_gain.reset();
        avg_loss.reset();
        last.reset();
        price_window.clear();
        change_window.clear();
        volatility = 0.0;
        seed_gain = 0.0;
        seed_loss = 0.0;
        seed_count = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period + 1; }
};

}  // namespace brenzo::core
