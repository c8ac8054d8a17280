// The frame of the floor-pivot classes: each bar's high, low and close give
// a fixed set of levels, and nothing else does (no parameter, no earlier bar).
// The only state is whether a bar has produced levels since construction or
// reset. The pivot several classes share is the bar's typical price, so a
// one-price bar has it, and every level built on it, at its price.
//
// A Levels rule has `static constexpr std::size_t width` and either
// `static std::array<double, width> of(double high, double low, double close)`
// or, when its levels are built on the typical price,
// `static std::array<double, width> at(double pivot, double high, double low, double close)`.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/blocks/candle_blocks.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

template <class Levels>
struct FloorPivots {
    bool ready = false;

    static Result<FloorPivots> create() { return FloorPivots{}; }

    static constexpr bool on_pivot = requires { Levels::at(0.0, 0.0, 0.0, 0.0); };

    static std::array<double, Levels::width> levels(double high, double low, double close) {
        if constexpr (on_pivot) return Levels::at(typical_price(high, low, close), high, low, close);
        else return Levels::of(high, low, close);
    }
    std::array<double, Levels::width> update(const Candle& c) {
        ready = true;
        return levels(c.high, c.low, c.close);
    }
    // Rows [from, to) unchecked, answering whether each passed the rules.
    // The typical price's one-price select is a compare on each row's own
    // values, so every row takes the step's levels in one pass.
    bool unchecked_rows(const double* h, const double* l, const double* c, std::size_t from, std::size_t to,
                        double* out) {
        constexpr std::size_t W = Levels::width;
        bool ok = true;
        for (std::size_t i = from; i < to; ++i) {
            ok &= hlc_row_ok(h[i], l[i], c[i]);
            const std::array<double, W> row = levels(h[i], l[i], c[i]);
            for (std::size_t k = 0; k < W; ++k) out[i * W + k] = row[k];
        }
        if (to > from) ready = true;
        return ok;
    }
    void reset() { ready = false; }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
