// Rolling Omega ratio: the gains above `threshold` over the losses below it
// in the last `period` returns, both recomputed from the window every value.
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/blocks/zero_spread.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct OmegaRatio : ReturnWindow {
    double thr = 0.0;

    static Result<OmegaRatio> create(std::size_t period, double threshold) {
        if (Status e = check_period(period)) return *e;
        return OmegaRatio{{ReturnWindow(period)}, threshold};
    }
    // No losses: +infinity, or 1.0 when every value equals the threshold. A
    // NaN threshold splits nothing, so such an object answers no value.
    std::optional<double> update(double x) {
        if (!accept(x) || std::isnan(thr)) return std::nullopt;
        double gains = 0.0, losses = 0.0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double d = values[i] - thr;
            if (d >= 0.0)
                gains = gains + d;
            else
                losses = losses - d;
        }
        // Values equal to the threshold as decimals gain and lose nothing: a
        // loss small enough to come from such only is walked again.
        const double tm = level_magnitude(thr);
        if (losses > 0.0 && deviation_may_be_zero(losses / static_cast<double>(values.size()), tm)) [[unlikely]] {
            const GainsLosses g = beyond_rounding(tm, {gains, losses});
            gains = g.gains;
            losses = g.losses;
        }
        if (losses == 0.0) return gains == 0.0 ? 1.0 : std::numeric_limits<double>::infinity();
        return gains / losses;
    }
    double threshold() const { return thr; }

private:
    struct GainsLosses {
        double gains;
        double losses;
    };
    // The gains and losses beyond rounding, where a value within it is
    // found; else `walked`.
    [[gnu::cold, gnu::noinline]] GainsLosses beyond_rounding(double tm, GainsLosses walked) const {
        double g = 0.0, l = 0.0;
        bool dropped = false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double d = values[i] - thr;
            if (above_beyond(values[i], thr, tm))
                g = g + d;
            else if (below_beyond(values[i], thr, tm))
                l = l - d;
            else
                dropped = dropped || d != 0.0;
        }
        return dropped ? GainsLosses{g, l} : walked;
    }
};

}  // namespace brenzo::core
