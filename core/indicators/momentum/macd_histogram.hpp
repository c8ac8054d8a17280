// MacdHistogram: the MACD histogram alone.
#pragma once
#include "core/indicators/momentum/macd.hpp"

namespace brenzo::core {

// MACD answering only its histogram.
struct MacdHistogram {
    MacdState macd;

    static Result<MacdHistogram> create(std::size_t fast, std::size_t slow, std::size_t signal);
    std::optional<double> update(double x);
    // The MACD road writing the histogram alone: values and state those of
    // the step row by row; faster than the frame's row loop.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() { macd.reset(); }
    bool is_ready() const { return macd.is_ready(); }
    std::size_t warmup_period() const { return macd.warmup_period(); }
};

}  // namespace brenzo::core
