// Hull moving average: WMA(root) of 2 * WMA(n / 2) - WMA(n).
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/moving_averages/wma.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct HmaState {
    WmaState half_wma;
    WmaState full_wma;
    WmaState root_wma;
    std::size_t period = 1;
    // Every window full and none waiting to be summed again after a burst
    // (a value that carried its sums past the largest double): the step's
    // plain road.
    bool calm = false;

    void reset() {
        half_wma.reset();
        full_wma.reset();
        root_wma.reset();
        calm = false;
    }
};

// The smoothing window: round(sqrt(n)), halves away from zero, at least 1.
std::size_t hma_root_window(std::size_t n);

Result<HmaState> hma_new(std::size_t period);
std::optional<double> hma_step(HmaState& s, double x);
void hma_batch_exact(HmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n);
void hma_fast_kernel(HmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n);

struct Hma {
    HmaState st;

    static Result<Hma> create(std::size_t period);
    std::optional<double> update(double x) { return hma_step(st, x); }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        hma_batch_exact(st, in, n, out, out_n);
    }
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
        hma_fast_kernel(st, in, n, out, out_n);
    }
    void reset() { st.reset(); }
    bool is_ready() const { return st.root_wma.full(); }
    std::size_t warmup_period() const { return st.period + hma_root_window(st.period) - 1; }
    std::size_t period() const { return st.period; }
};

}  // namespace brenzo::core
