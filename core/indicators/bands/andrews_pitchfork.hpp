// Andrews' pitchfork through the last three alternating swing pivots: the
// median line from the oldest pivot through the midpoint of the other two and
// its parallels through them, valued at the newest bar.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct Pivot {
    double index;
    double price;
    bool high;
};

struct AndrewsPitchfork {
    std::size_t strength = 2;
    Ring<Candle> window;  // 2 * strength + 1 bars
    std::size_t bars = 0;
    std::array<Pivot, 3> pivots{};
    std::size_t pivot_count = 0;
    std::optional<std::array<double, 3>> last;

    static Result<AndrewsPitchfork> create(std::size_t strength);
    std::optional<std::array<double, 3>> update(const Candle& c);
    void reset() {
        window.clear();
        bars = 0;
        pivot_count = 0;
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    // Not the index of the first value: the length of the confirmation
    // window. The first fork needs three alternating pivots, the two of one
    // kind more than `strength` bars apart, the last confirmed `strength`
    // bars after it: bar 3 * `strength` + 2 at the earliest.
    std::size_t warmup_period() const { return 2 * strength + 1; }
};

std::optional<std::array<double, 3>> pitchfork_step(AndrewsPitchfork& s, const Candle& c);

}  // namespace brenzo::core
