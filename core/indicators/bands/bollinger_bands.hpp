// BollingerBands: the simple mean with bands a multiple of the standard deviation away.
#pragma once
#include "core/indicators/bands/bollinger_state.hpp"

namespace brenzo::core {

// Answers rows of upper band, mean, lower band and standard deviation by passing each call to the
// shared Bollinger state. Single updates and both batches advance that one state, so a batch
// continues from earlier values.
struct BollingerBands {
    BollingerState w;

    static Result<BollingerBands> create(std::size_t period, double multiplier);
    std::optional<BollingerRow> update(double x) { return bollinger_step(w, x); }
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len) { batch_bands(w, x, n, out, out_len); }
    // Takes the fast road only from an empty window with at least period bounded inputs; otherwise
    // it runs batch_bands.
    void batch_fast(const double* x, std::size_t n, double* out, std::size_t out_len) {
        bollinger_batch_fast(w, x, n, out, out_len);
    }
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
    std::size_t period() const { return w.period; }
    double multiplier() const { return w.multiplier; }
};

}  // namespace brenzo::core
