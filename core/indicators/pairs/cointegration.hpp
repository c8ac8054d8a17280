// Rolling Engle-Granger test of two prices over the last `period` pairs: the
// regression of a on b with an intercept (read from the co-moment window),
// the window's residuals as the spread, and the augmented Dickey-Fuller
// t-statistic of the lagged spread level with `adf_lags` lagged differences
// (no constant, no trend). Answers (hedge_ratio, spread, adf_stat).
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/blocks/co_moment_window.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Cointegration {
    AnchoredCoMoments w;  // (a, b) as given
    std::size_t adf_lags = 1;
    // Scratch, reserved at construction: the residuals of the window, one
    // regressor row, the normal equations (twice: one copy per solve), the
    // right-hand sides and the solutions.
    std::unique_ptr<double[]> residuals;
    std::unique_ptr<double[]> scratch;

    // `period` has no upper bound: storage that cannot be had is a bad_alloc;
    // a regression whose size overflows is refused.
    static Result<Cointegration> create(std::size_t period, std::size_t adf_lags);
    std::optional<std::array<double, 3>> update(double a, double b);
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
    std::size_t period() const { return w.period; }

private:
    double adf_stat(std::size_t n, double scale);
};

}  // namespace brenzo::core
