// The Alligator: three Wilder averages (plain form) of the median price, and
// the gator oscillator built on the same state.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct AlligatorState {
    WilderAveragePlain jaw;
    WilderAveragePlain teeth;
    WilderAveragePlain lips;
    std::size_t jaw_period = 13;
    std::size_t teeth_period = 8;
    std::size_t lips_period = 5;

    [[gnu::always_inline]] std::optional<std::array<double, 3>> step(double high, double low) {
        const double m = midpoint(high, low);
        if (!is_finite(m)) return std::nullopt;
        lips.step(m);
        teeth.step(m);
        jaw.step(m);
        if (!ready()) return std::nullopt;
        return std::array<double, 3>{jaw.value, teeth.value, lips.value};
    }
    bool ready() const { return jaw.seeded && teeth.seeded && lips.seeded; }
    void reset() {
        jaw.reset();
        teeth.reset();
        lips.reset();
    }
    std::size_t warmup() const { return std::max({jaw_period, teeth_period, lips_period}); }
};

inline Result<AlligatorState> alligator_state_new(std::size_t jaw, std::size_t teeth, std::size_t lips) {
    if (Status e = check_periods(jaw, teeth, lips)) return *e;
    if (jaw > MAX_PERIOD || teeth > MAX_PERIOD || lips > MAX_PERIOD)
        return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    AlligatorState s;
    s.jaw = WilderAveragePlain(jaw, 0.0);
    s.teeth = WilderAveragePlain(teeth, 0.0);
    s.lips = WilderAveragePlain(lips, 0.0);
    s.jaw_period = jaw;
    s.teeth_period = teeth;
    s.lips_period = lips;
    return s;
}

struct Alligator {
    AlligatorState s;

    static Result<Alligator> create(std::size_t jaw, std::size_t teeth, std::size_t lips) {
        auto st = alligator_state_new(jaw, teeth, lips);
        if (!st) return st.error();
        return Alligator{std::move(st).value()};
    }
    [[gnu::always_inline]] std::optional<std::array<double, 3>> update(const Candle& c) { return s.step(c.high, c.low); }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    std::size_t warmup_period() const { return s.warmup(); }
};

}  // namespace brenzo::core
