// ADXR: the average of the current ADX and the ADX of period - 1 bars
// before, over an embedded ADX state.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/directional_movement.hpp"
#include "core/indicators/trend/adx.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// ADXR: midpoint of the current ADX and the ADX of period - 1 bars before.
struct Adxr {
    Adx adx;
    std::optional<double> last;
    Ring<double> ring;

    static Result<Adxr> create(std::size_t period) {
        auto a = Adx::create(period);
        if (!a) return a.error();
        Adxr r;
        r.adx = std::move(a).value();
        r.ring = Ring<double>(period);
        return r;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        auto a = adx.adx_step(c);
        if (!a) return std::nullopt;
        if (ring.full()) ring.pop_front();
        ring.push_back((*a)[2]);
        if (!ring.full()) return std::nullopt;
        last = midpoint((*a)[2], ring.front());
        return last;
    }
    void reset() {
        adx.reset();
        ring.clear();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 3 * adx.sums.n - 1; }
    std::size_t period() const { return adx.sums.n; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
