// Relative momentum index: an RSI of the changes over `momentum` inputs, with
// the plain-form Wilder averages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Turns a stream of inputs into an oscillator between 0 and 100 by comparing each input with the
// one `momentum` places earlier. update() first fills `history`, then collects `period` gains and
// losses, whose plain means seed the two averages; from then on only the averages move. The seed
// buffers are not touched again until reset().
struct Rmi {
    std::optional<double> avg_gain;
    std::optional<double> avg_loss;
    std::optional<double> last;
    Ring<double> history;
    std::vector<double> gains;
    std::vector<double> losses;
    std::size_t period = 14;
    std::size_t momentum = 5;

    // Neither window has an upper limit: storage that cannot be had throws
    // std::bad_alloc / std::length_error.
    static Result<Rmi> create(std::size_t period, std::size_t momentum) {
        if (Status e = check_periods(period, momentum)) return *e;
        // Keeps the sum in warmup_period() from wrapping; subtracting on this side cannot itself
        // wrap.
        if (period > SIZE_MAX - momentum)
            return CoreError::invalid_period("RMI period + momentum exceeds the largest supported count");
        if (Status e = check_window_limits(period, momentum)) return *e;
        Rmi r;
        r.history = Ring<double>(momentum);
        r.gains.reserve(period);
        r.losses.reserve(period);
        r.period = period;
        r.momentum = momentum;
        return r;
    }
    std::optional<double> update(double x) {
        // A skipped input leaves all state as it was, so the next change spans finite inputs only.
        if (!is_finite(x)) return std::nullopt;
        if (!history.full()) {
            history.push_back(x);
            return std::nullopt;
        }
        const double old = history.pop_front();
        history.push_back(x);
        const double diff = x - old;
        const double gain = diff > 0.0 ? diff : 0.0;
        const double loss = diff < 0.0 ? -diff : 0.0;
        if (avg_gain && avg_loss) {
            const double n = static_cast<double>(period);
            // With period 3, an average of 1 and a gain of 4 give (2 * 1 + 4) / 3 = 2.
            avg_gain = ((n - 1.0) * *avg_gain + gain) / n;
            avg_loss = ((n - 1.0) * *avg_loss + loss) / n;
            // No change keeps the exact ratio; faded averages no longer do.
            if (*avg_gain + *avg_loss < FADE_FLOOR && diff == 0.0 && period > 1) [[unlikely]]
                return last;
        } else {
            gains.push_back(gain);
            losses.push_back(loss);
            // Period 2 and momentum 2 over 10, 11, 13, 10 give changes 3 and -1, so averages 1.5
            // and 0.5 and a first value of 75 on the fourth input.
            if (gains.size() < period) return std::nullopt;
            double g = -0.0, l = -0.0;
            for (double v : gains) g = g + v;
            for (double v : losses) l = l + v;
            avg_gain = g / static_cast<double>(period);
            avg_loss = l / static_cast<double>(period);
        }
        const double total = *avg_loss + *avg_gain;
        // Without any gain or loss the quotient would be 0 / 0, so the midpoint is answered.
        last = total == 0.0 ? 50.0 : (*avg_gain / total) * 100.0;
        return last;
    }
    // Averages and seed buffers must go together: averages left behind would make update() skip
    // the new seeding.
    void reset() {
        avg_gain.reset();
        avg_loss.reset();
        last.reset();
        history.clear();
        gains.clear();
        losses.clear();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period + momentum; }
};

}  // namespace brenzo::core
