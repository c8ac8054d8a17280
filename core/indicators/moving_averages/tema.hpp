// Triple exponential moving average: 3 * e1 - 3 * e2 + e3 of three chained
// averages. The state and step are shared with MACDEXT's selectable average.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TemaState {
    std::size_t period = 1;
    ExponentialAverage ema1;
    ExponentialAverage ema2;
    ExponentialAverage ema3;

    TemaState() = default;
    // The caller has checked the window.
    explicit TemaState(std::size_t n) : period(n), ema1(n), ema2(n), ema3(n) {}
    void reset() {
        ema1.reset();
        ema2.reset();
        ema3.reset();
    }
};

Result<TemaState> tema_new(std::size_t period);
std::optional<double> tema_step(TemaState& s, double x);
// Exact column routine: the values and final state of tema_step per element.
void tema_batch_exact(TemaState& s, const double* in, std::size_t n, double* out, std::size_t out_n);
void tema_fast_kernel(TemaState& s, const double* in, std::size_t n, double* out, std::size_t out_n);

struct Tema {
    TemaState st;

    static Result<Tema> create(std::size_t period);
    std::optional<double> update(double x) { return tema_step(st, x); }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
        tema_fast_kernel(st, in, n, out, out_n);
    }
    void reset() { st.reset(); }
    bool is_ready() const { return st.ema3.seeded; }
    std::size_t warmup_period() const { return 3 * st.period - 2; }
    std::size_t period() const { return st.period; }
};

}  // namespace brenzo::core
