// CenterOfGravity: the balance point of the last `period` inputs weighted by
// age (newest 1, oldest `period`), centred so that a flat window answers 0.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/step_indicator.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct CenterOfGravityState {
    std::size_t period = 1;
    Ring<double> window;  // the last `period` finite inputs, oldest first
    std::size_t equal_run = 0;  // how many of the newest inputs are equal, at most `period`
    std::optional<double> last_value;

    CenterOfGravityState() = default;
    explicit CenterOfGravityState(std::size_t n) : period(n), window(n) {}

    std::size_t warmup() const { return period; }
    void reset() {
        window.clear();
        equal_run = 0;
        last_value.reset();
    }
};

inline std::optional<double> center_of_gravity_step(CenterOfGravityState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    Ring<double>& w = s.window;
    const bool same = w.size() != 0 && x == w[w.size() - 1];
    s.equal_run = same ? (s.equal_run < s.period ? s.equal_run + 1 : s.equal_run) : 1;
    if (w.full()) w.pop_front();
    w.push_back(x);
    if (!w.full()) return std::nullopt;
    // A window of equal inputs balances at its centre: 0.0, where the sums
    // would leave a rounding residue of the centre.
    if (s.equal_run == s.period) {
        s.last_value = 0.0;
        return 0.0;
    }
    const std::size_t n = w.size();
    double num = 0.0, den = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double v = w[n - 1 - k];
        num = num + (static_cast<double>(k) + 1.0) * v;
        den = den + v;
    }
    const double cog = std::fabs(den) > 2.220446049250313e-16
                           ? (static_cast<double>(n) + 1.0) * 0.5 - num / den
                           : 0.0;
    s.last_value = cog;
    return cog;
}

using CenterOfGravity = StepIndicator<CenterOfGravityState, center_of_gravity_step>;

}  // namespace brenzo::core
