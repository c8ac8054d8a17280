// Hurst exponent of the last `period` values by rescaled-range analysis: the
// slope, clamped to [0, 1], of ln(mean R/S) against ln(sub-window length) for
// the window cut into 1, 2, ..., `chunks` equal sub-windows.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct HurstExponent {
    Ring<double> ring;
    std::unique_ptr<double[]> scratch;  // the window oldest first, per answer
    std::size_t period_ = 4;
    std::size_t chunks_ = 2;

    static Result<HurstExponent> create(std::size_t period, std::size_t chunks);
    std::optional<double> update(double x);
    void reset() { ring.clear(); }
    bool is_ready() const { return ring.full(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
    std::size_t chunks() const { return chunks_; }
};

}  // namespace brenzo::core
