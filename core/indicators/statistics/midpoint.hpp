// MIDPOINT: the midpoint of the largest and the smallest of the last
// `period` values.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/window_extremes.hpp"
#include "core/indicators/statistics/value_ring_indicator.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Midpoint : ValueRingIndicator {
    static Result<Midpoint> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Midpoint{{Ring<double>(period)}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return midpoint(window_max(ring), window_min(ring));
    }
    // Blocks of finite values (value_window_batch): the window extremes by
    // the vector kernel (the oldest of equal values, as the scans keep), the
    // midpoints in its last pass. Blocks, because the vector extremes outrun
    // the value-by-value windows.
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
        assert_batch_lengths(n, out_len);
        const std::size_t w = ring.capacity();
        value_window_batch(ring, x, n, out, [&](double v) { return update(v); },
                           [&](const double* win, std::size_t k, double* o, double* hh, double* ll) {
                               fast::midpoint_windows(win, w, k, hh, ll, o);
                           });
    }
};

}  // namespace brenzo::core
