// New price lines: a run of at least `count` consecutive higher closes answers
// -1.0 (an exhausted advance), one of lower closes +1.0, anything else 0.0. A
// run keeps firing while it grows.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

struct NewPriceLines {
    std::optional<double> previous;
    std::optional<double> last;
    std::size_t count = 5;
    std::size_t up = 0;    // consecutive closes above the one before, ending now
    std::size_t down = 0;  // the same below

    static Result<NewPriceLines> create(std::size_t count) {
        if (count < 2) return CoreError::invalid_period("new price lines count must be >= 2");
        if (count > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        NewPriceLines n;
        n.count = count;
        return n;
    }
    std::optional<double> update(const Candle& c) {
        const double x = c.close;
        if (!previous) {
            previous = x;
            return std::nullopt;
        }
        const double p = *previous;
        if (x > p) {
            ++up;
            down = 0;
        } else if (x < p) {
            ++down;
            up = 0;
        } else {
            up = down = 0;
        }
        previous = x;
        double v = 0.0;
        if (down >= count) v = 1.0;
        if (up >= count) v = -1.0;
        last = v;
        return v;
    }
    void reset() {
        previous.reset();
        last.reset();
        up = down = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 2; }
};

}  // namespace brenzo::core
