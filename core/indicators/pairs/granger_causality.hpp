// Granger causality of b on a over the last `period` pairs: the F statistic
// of adding `lag` lags of b to the least-squares autoregression of a on a
// constant and its own `lag` lags. 0.0 where either fit is singular; a fit
// with as many parameters as the window has distinct rows (a halt after a
// move) passes through them all and leaves no residual.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>

#include "core/blocks/co_moment_window.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct GrangerCausality {
    Ring<CoMomentPair> ring;  // (a, b), oldest first
    std::size_t lag = 1;
    // Scratch, reserved at construction: the normal matrix, its right-hand
    // side, the solution and two design rows of the larger fit. The rows are
    // formed from the window as they are needed.
    std::unique_ptr<double[]> scratch;

    // `period` has no upper bound: storage that cannot be had is a bad_alloc.
    static Result<GrangerCausality> create(std::size_t period, std::size_t lag);
    std::optional<double> update(double a, double b);
    void reset() { ring.clear(); }
    bool is_ready() const { return ring.full(); }
    std::size_t warmup_period() const { return ring.capacity(); }
    std::size_t period() const { return ring.capacity(); }

private:
    // The residual sum of squares of the fit on the first k columns of the
    // design row, or nothing when its normal matrix is singular.
    std::optional<double> fit(std::size_t k);
    void fill_row(std::size_t t, double* row) const;
};

}  // namespace brenzo::core
