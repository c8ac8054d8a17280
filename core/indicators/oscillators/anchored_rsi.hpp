// Anchored RSI: gains and losses summed from an anchor bar on, with no window.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Adds every rise and fall since the anchor into two running sums and maps their ratio to 0..100.
// set_anchor only raises a flag; the next finite input clears the sums and becomes the new base
// price, so the move into it is not counted and it gets no answer. Until then `last` keeps the old
// reading.
struct AnchoredRsi {
    std::optional<double> prev;
    std::optional<double> last;
    double gain_sum = 0.0;
    double loss_sum = 0.0;
    bool anchor_pending = false;

    static Result<AnchoredRsi> create() { return AnchoredRsi{}; }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (anchor_pending) {
            last.reset();
            gain_sum = 0.0;
            loss_sum = 0.0;
            anchor_pending = false;
            prev = x;
            return std::nullopt;
        }
        if (!prev) {
            prev = x;
            return std::nullopt;
        }
        const double diff = x - *prev;
        prev = x;
        if (diff > 0.0) gain_sum = diff + gain_sum;
        else if (diff < 0.0) loss_sum = loss_sum - diff;
        double r;
        // No losses would mean dividing by zero: 100 with gains, 50 with neither. Otherwise gains
        // of 3 against losses of 1 give 100 - 100 / 4 = 75.
        if (loss_sum == 0.0) r = gain_sum == 0.0 ? 50.0 : 100.0;
        else r = 100.0 - 100.0 / (gain_sum / loss_sum + 1.0);
        last = r;
        return r;
    }
    void set_anchor() { anchor_pending = true; }
    void reset() { *this = AnchoredRsi{}; }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 2; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
