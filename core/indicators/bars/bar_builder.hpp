// What the bar builders share: the records they emit, the list of bars one
// input completes, their constructor and input checks, the open bar of the
// candle-driven builders, and the guards that keep a price-stepping builder
// from looping on a box that cannot move the price.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <tuple>
#include <vector>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// ---- records (fields() gives them in their published order) ----

// A brick, bar or line of the close-driven builders (Kagi: start, end).
struct BrickBar {
    double open;
    double close;
    std::int8_t direction;  // +1 rising, -1 falling
    auto fields() const { return std::tuple{open, close, direction}; }
};

struct PointFigureColumn {
    std::int8_t direction;
    double high;
    double low;
    auto fields() const { return std::tuple{direction, high, low}; }
};

struct OhlcvBar {
    double open, high, low, close, volume;
    auto fields() const { return std::tuple{open, high, low, close, volume}; }
};

struct DollarBar {
    double open, high, low, close, volume, dollar;
    auto fields() const { return std::tuple{open, high, low, close, volume, dollar}; }
};

struct ImbalanceBar {
    double open, high, low, close, imbalance;
    std::int8_t direction;
    auto fields() const { return std::tuple{open, high, low, close, imbalance, direction}; }
};

struct RunBar {
    double open, high, low, close;
    std::size_t length;
    std::int8_t direction;
    auto fields() const { return std::tuple{open, high, low, close, length, direction}; }
};

// The bars one input completed, in the order they were completed.
template <class Bar>
using Bars = std::vector<Bar>;
// A builder's answer to one input: its bars, or the error that refused the
// input (the state is then unchanged).
template <class Bar>
using BarStep = Result<Bars<Bar>>;

// ---- checks ----

inline constexpr const char* NON_FINITE_PRICES = "open, high, low, close must all be finite";

// A size parameter: finite and > 0 (subnormals pass), else InvalidPeriod(message).
inline Status check_bar_size(double size, const char* message) {
    if (!is_finite(size) || !(size > 0.0)) return CoreError::invalid_period(message);
    return std::nullopt;
}

// The input of a close-driven builder.
inline Status check_close(double x) {
    if (!is_finite(x)) [[unlikely]]
        return CoreError::invalid_candle(NON_FINITE_PRICES);
    return std::nullopt;
}

// The input of a candle-driven builder, by the candle rules in their order
// (pass volume 0 for builders without a volume: its rules then hold).
[[gnu::always_inline]] inline Status check_bar_input(double o, double h, double l, double c, double v) {
    const bool ok = (o - o == 0.0) & (h - h == 0.0) & (l - l == 0.0) & (c - c == 0.0) & (v - v == 0.0) &
                    (v >= 0.0) & (l <= h) & (o <= h) & (c <= h) & (l <= o) & (l <= c);
    if (ok) [[likely]]
        return std::nullopt;
    return candle_check(o, h, l, c, v);
}

// ---- the open bar of the candle-driven builders ----

struct OpenBar {
    double open = 0.0, high = 0.0, low = 0.0, close = 0.0;
    std::size_t inputs = 0;  // 0: no bar open

    // The first input opens the bar; later ones widen its range.
    [[gnu::always_inline]] void add(double o, double h, double l, double c) {
        if (inputs == 0) {
            open = o;
            high = h;
            low = l;
        } else {
            high = high < h ? h : high;
            low = l < low ? l : low;
        }
        close = c;
        ++inputs;
    }
};

// The open bar with its summed volume (tick, volume and dollar bars).
struct OpenVolumeBar : OpenBar {
    double volume = 0.0;

    [[gnu::always_inline]] void add(double o, double h, double l, double c, double v) {
        if (inputs == 0) volume = 0.0;
        OpenBar::add(o, h, l, c);
        volume = volume + v;
    }
    OhlcvBar record() const { return OhlcvBar{open, high, low, close, volume}; }
};

// ---- price steps ----

// Stepping a price by `size` must move it, on both sides; a size below the
// float spacing of the price leaves it where it is, and a builder stepping
// towards a close would never arrive.
inline bool size_moves(double price, double size) { return price + size != price && price - size != price; }

inline constexpr const char* BOX_BELOW_SPACING = "box_size is below the floating-point spacing of the price";
inline constexpr const char* RANGE_BELOW_SPACING = "range is below the floating-point spacing of the price";

// The opening of a price-stepping builder's step: the close checked, and the
// size tested at the close and at the anchor it steps from; the first close
// only becomes the anchor (`first` is then set). Nothing changes on an error.
inline Status open_step(std::optional<double>& anchor, double x, double size, const char* below_spacing,
                        bool& first) {
    if (Status e = check_close(x)) return e;
    first = !anchor;
    if (!size_moves(x, size) || (anchor && !size_moves(*anchor, size)))
        return CoreError::invalid_parameter(below_spacing);
    if (first) anchor = x;
    return std::nullopt;
}

// Reserves room for about |to - from| / size bars before a builder steps
// there, so that a jump with more bars than memory holds fails at once with
// std::bad_alloc instead of growing the list bar by bar.
template <class Bar>
void reserve_steps(Bars<Bar>& out, double from, double to, double size) {
    // Halves first: the difference of two finite prices cannot overflow.
    const double steps = std::fabs(to * 0.5 - from * 0.5) / size * 2.0;
    if (!(steps >= 1.0)) return;
    if (!(steps < static_cast<double>(out.max_size() - 2))) throw std::bad_alloc();
    out.reserve(static_cast<std::size_t>(steps) + 2);
}

}  // namespace brenzo::core
