// Williams fractals: whether the centre of the last five bars is a strict
// peak of the highs or a strict trough of the lows.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct WilliamsFractals {
    using Answer = std::optional<std::array<std::optional<double>, 2>>;
    struct Bar {
        double high;
        double low;
    };
    Ring<Bar> ring{5};

    static Result<WilliamsFractals> create() { return WilliamsFractals{}; }

    [[gnu::always_inline]] Answer step(double h, double l) {
        if (ring.full()) ring.pop_front();
        ring.push_back({h, l});
        if (!ring.full()) return std::nullopt;
        const double h2 = ring[2].high;
        const double l2 = ring[2].low;
        const bool up = h2 > ring[0].high && h2 > ring[1].high && h2 > ring[3].high && h2 > ring[4].high;
        const bool down = l2 < ring[0].low && l2 < ring[1].low && l2 < ring[3].low && l2 < ring[4].low;
        return std::array<std::optional<double>, 2>{up ? std::optional<double>(h2) : std::nullopt,
                                                     down ? std::optional<double>(l2) : std::nullopt};
    }
    [[gnu::always_inline]] Answer update(const Candle& c) { return step(c.high, c.low); }
    void reset() { ring.clear(); }
    bool is_ready() const { return ring.full(); }
    std::size_t warmup_period() const { return 5; }
};

}  // namespace brenzo::core
