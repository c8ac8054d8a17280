// The frame of the Fibonacci tools: the whole state is a swing tracker
// (5 % reversals, the last N pivots) stepped once per candle on its high and
// low; once it holds the `needed` pivots, every candle answers the tool's
// levels computed from the kept pivots and the index of the current bar.
//
// A Levels rule has `static constexpr std::size_t pivots` (N kept), `needed`
// (held before a value) and `width` (values answered), and
// `static std::array<double, width> at(std::span<const SwingPivot>, std::uint64_t bar)`,
// the pivots oldest first and `bar` the index of the current bar from 0.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/blocks/zig_zag_tracker.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

template <class Levels>
struct FibTool {
    static_assert(Levels::needed >= 1 && Levels::needed <= Levels::pivots);

    ZigZagTracker<Levels::pivots> tracker{0.05};

    static Result<FibTool> create() { return FibTool{}; }

    std::optional<std::array<double, Levels::width>> update(const Candle& c) {
        tracker.update(c.high, c.low);
        if (!is_ready()) return std::nullopt;
        return Levels::at(tracker.pivots(), tracker.bar_count() - 1);
    }
    void reset() { tracker.reset(); }
    // The pivot count only falls by reset, so a tool that answered once
    // answers on every later bar.
    bool is_ready() const { return tracker.pivot_count() >= Levels::needed; }
    // Not the index of the first value: the number of swing pivots the tool
    // needs, at least 2. The first bar only opens a leg and every pivot is
    // confirmed on a bar after its own, so the first value comes on input
    // `needed` + 1 at the earliest; the data decide when it does.
    std::size_t warmup_period() const { return std::max<std::size_t>(Levels::needed, 2); }
};

}  // namespace brenzo::core
