// Decycler: the input minus its two-pole high-pass. The core is shared with
// DecyclerOscillator.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/indicators/cycles/step_indicator.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct DecyclerCore {
    HighpassFilter hp;
    std::optional<double> last_value;
    std::size_t period = 1;

    DecyclerCore() = default;
    explicit DecyclerCore(std::size_t n) : hp(static_cast<double>(n)), period(n) {}

    // A finite x; answers x - hp.
    double step(double x) {
        const double v = x - hp.step(x);
        last_value = v;
        return v;
    }
    std::size_t warmup() const { return 1; }
    void reset() {
        hp.reset();
        last_value.reset();
    }
};

inline std::optional<double> decycler_step(DecyclerCore& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    return s.step(x);
}

using Decycler = StepIndicator<DecyclerCore, decycler_step>;

}  // namespace brenzo::core
