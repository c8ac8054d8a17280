// Schaff trend cycle: the MACD line passed twice through a stochastic over the
// last schaff_period values, each pass smoothed towards its previous value by
// `factor`; answers clamped to [0, 100]. A flat window repeats the pass's last
// raw stochastic: a pass settled exactly at 100 keeps the next one there. A
// window whose values differ by rounding only is flat.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Stc {
    std::optional<double> first_pass;
    std::optional<double> second_pass;
    // Last raw (unsmoothed) stochastic of each pass; 0.0 until one is taken.
    double first_raw = 0.0;
    double second_raw = 0.0;
    Ring<double> macd_window;
    Ring<double> pass_window;
    ExponentialAverage fast_avg, slow_avg;
    std::size_t fast, slow, schaff_period;
    double factor;

    // schaff_period has no upper bound: a window whose storage cannot be had
    // fails with std::bad_alloc (MemoryError at the boundary).
    static Result<Stc> create(std::size_t fast, std::size_t slow, std::size_t schaff_period, double factor);
    std::optional<double> update(double x);
    void reset();
    bool is_ready() const { return second_pass.has_value() && pass_window.full(); }
    // Cannot wrap: both windows were allocated, so schaff_period <= SIZE_MAX / 8.
    std::size_t warmup_period() const { return slow + 2 * schaff_period - 2; }
};

}  // namespace brenzo::core
