// RSI of the volume series, with the plain-form Wilder average.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/oscillators/rsi.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Turns each volume into a change from the one before, splits it into a gain and a loss, and
// answers the gains' share of their combined averages, from 0 to 100. The first volume only sets
// the reference, the next `period` changes are summed to seed both averages, and from then on each
// step smooths them in place.
struct VolumeRsi {
    std::optional<double> prev;
    std::optional<double> avg_gain;
    std::optional<double> avg_loss;
    std::optional<double> last;
    std::size_t period = 14;
    double gain_sum = 0.0;
    double loss_sum = 0.0;
    std::size_t count = 0;

    static Result<VolumeRsi> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        VolumeRsi v;
        v.period = period;
        return v;
    }
    std::optional<double> step(double v) {
        if (!prev) {
            prev = v;
            return std::nullopt;
        }
        const double diff = v - *prev;
        prev = v;
        const double gain = diff > 0.0 ? diff : 0.0;
        const double loss = diff < 0.0 ? -diff : 0.0;
        if (avg_gain && avg_loss) {
            const double n = static_cast<double>(period);
            // With period 2, volumes 10, 14, 12 seed averages 2 and 1, answering 66.67; a next
            // volume of 15 makes them 2.5 and 0.5, answering 83.33.
            avg_gain = (gain + (n - 1.0) * *avg_gain) / n;
            avg_loss = (loss + (n - 1.0) * *avg_loss) / n;
            // No change keeps the exact ratio; faded averages no longer do.
            if (*avg_gain + *avg_loss < FADE_FLOOR && diff == 0.0 && period > 1) [[unlikely]]
                return last;
        } else {
            gain_sum = gain_sum + gain;
            loss_sum = loss_sum + loss;
            if (++count != period) return std::nullopt;
            avg_gain = gain_sum / static_cast<double>(count);
            avg_loss = loss_sum / static_cast<double>(count);
        }
        const double total = *avg_loss + *avg_gain;
        // Seeding on unchanged volumes leaves both averages 0; 50.0 avoids 0 / 0.
        last = total == 0.0 ? 50.0 : (*avg_gain / total) * 100.0;
        return last;
    }
    std::optional<double> update(const Candle& c) { return step(c.volume); }
    void reset() {
        // Assigning a fresh object would put the period back to 14.
        const std::size_t p = period;
        *this = VolumeRsi{};
        period = p;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period + 1; }
};

}  // namespace brenzo::core
