// Normalised average true range: the ATR as a percentage of the bar's close.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/atr.hpp"

namespace brenzo::core {

struct Natr {
    AtrState atr;
    std::optional<double> last;

    static Result<Natr> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Natr{AtrState(period), std::nullopt};
    }
    std::optional<double> update(const Candle& c) {
        const std::optional<double> a = atr.step(c.high, c.low, c.close);
        if (!a) return std::nullopt;
        const double r = c.close == 0.0 ? 0.0 : (*a * 100.0) / c.close;
        last = r;
        return r;
    }
    void reset() {
        atr.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return atr.period; }
    std::size_t period() const { return atr.period; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
