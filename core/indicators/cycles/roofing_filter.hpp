// RoofingFilter: a one-pole high-pass at hp_period feeding a super smoother at
// lp_period, keeping the cycles between the two periods.
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Passes each finite input through a combined high-pass and super smoother and remembers the
// latest answer. create() checks the periods and builds both filters from them; update() then
// advances that one recursive state, so inputs must arrive in series order.
struct RoofingFilter {
    RoofingCore roofing;
    std::optional<double> last;
    std::size_t lp_period = 10;
    std::size_t hp_period = 48;

    static Result<RoofingFilter> create(std::size_t lp, std::size_t hp) {
        if (Status e = check_periods(lp, hp)) return *e;
        // Equal periods are refused as well, since no band would remain between them: 10 and 48
        // pass, 48 and 48 do not.
        if (lp >= hp) return CoreError::invalid_period("lp_period must be strictly less than hp_period");
        if (lp > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        RoofingCore r(OnePoleHighPass(static_cast<double>(hp)),
                      super_smoother_coefficients(static_cast<double>(lp)));
        return RoofingFilter{r, std::nullopt, lp, hp};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const std::optional<double> f = roofing.step(x);
        // An empty result from the filter is returned to the caller but does not erase the last
        // answer, so is_ready() stays true until reset().
        if (f) last = f;
        return f;
    }
    void reset() {
        roofing.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 1; }
    std::tuple<std::size_t, std::size_t> periods() const { return {lp_period, hp_period}; }
};

}  // namespace brenzo::core
