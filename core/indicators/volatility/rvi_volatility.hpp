// The RVIVolatility indicator: one relative-volatility state.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/relative_volatility.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Forwards each call to the state s and keeps no copy of its readiness or last value, so the
// accessors cannot disagree with it.
struct RviVolatility {
    RviVolState s;

    static Result<RviVolatility> create(std::size_t period) {
        Result<RviVolState> r = rvi_vol_state_new(period);
        if (!r.ok()) return r.error();
        return RviVolatility{std::move(r).value()};
    }
    std::optional<double> update(double x) { return rvi_vol_step(s, x); }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    // Period 14 gives 27. The arithmetic is unsigned, so a period of 0 would wrap to a huge count.
    std::size_t warmup_period() const { return 2 * s.period - 1; }
    std::size_t period() const { return s.period; }
    std::optional<double> value() const { return s.last; }
};

}  // namespace brenzo::core
