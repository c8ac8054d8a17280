// Rolling population variance of the last `period` values.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/zero_spread.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Accepts x into the window; true once the window is full. A non-finite x
// is ignored (false, nothing changed). Shared by the moment classes.
template <int Powers>
[[gnu::always_inline]] inline bool moment_accept(AnchoredPowerSums<Powers>& w, double x) {
    return w.accept(x) && w.full();
}

// The variance v of a full window whose mean is `mean`, 0.0 where the
// window is level as decimals (its values equal but for their rounding):
// screened at the mean's magnitude, the window looked at only where the
// screen passes. For the classes that divide by the deviation.
[[gnu::always_inline]] inline double level_checked_variance(const AnchoredMoments& w, double v, double mean) {
    if (variance_may_be_zero(v, mean)) [[unlikely]]
        if (v != 0.0 && window_is_level(w.window)) return 0.0;
    return v;
}

// Whether a full window's variance v (mean `mean`) counts as 0: exactly 0,
// or of a window level as decimals. One compare where it is neither (a NaN
// mean takes the closer look, as the plain test v == 0 did).
[[gnu::always_inline]] inline bool variance_counts_zero(const AnchoredMoments& w, double v, double mean) {
    if (v * 0x1p52 > mean * mean) [[likely]]
        return false;
    return v == 0.0 || window_is_level(w.window);
}

inline std::optional<double> variance_step(AnchoredMoments& w, double x) {
    if (!moment_accept(w, x)) return std::nullopt;
    return w.variance();
}

// variance_step over x[0 .. n) into out (NaN where it answers nothing), bit
// for bit, with the laps between scheduled rebuilds eight at a time where
// the data allow (core/fast/kernels/laps.inc), which the row-by-row step
// cannot (benchmarks/).
void variance_batch(AnchoredMoments& w, const double* x, std::size_t n, double* out);

// The contract surface of an indicator over one anchored moment window.
template <int Powers>
struct MomentWindowIndicator {
    AnchoredPowerSums<Powers> w;

    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period(); }
    std::size_t period() const { return w.period(); }
};

struct Variance : MomentWindowIndicator<2> {
    static Result<Variance> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Variance{{AnchoredMoments(period)}};
    }
    std::optional<double> update(double x) { return variance_step(w, x); }
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len);
};

}  // namespace brenzo::core
