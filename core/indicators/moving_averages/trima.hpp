// Triangular moving average: a simple mean of a simple mean, windows
// ceil(n / 2) and floor(n / 2) + 1. The state is shared with MACDEXT.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TrimaState {
    RunningMean stage1;
    RunningMean stage2;
    std::size_t period = 1;

    void reset() {
        stage1.reset();
        stage2.reset();
    }
};

// Checks the window (PeriodZero, MAX_PERIOD), then builds both stages.
Result<TrimaState> trima_new(std::size_t period);
std::optional<double> trima_step(TrimaState& s, double x);
// Exact column routine: the values and final state of trima_step per element.
void trima_batch_exact(TrimaState& s, const double* in, std::size_t n, double* out, std::size_t out_n);
void trima_fast_kernel(TrimaState& s, const double* in, std::size_t n, double* out, std::size_t out_n);

struct Trima {
    TrimaState st;

    static Result<Trima> create(std::size_t period);
    std::optional<double> update(double x) { return trima_step(st, x); }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        trima_batch_exact(st, in, n, out, out_n);
    }
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
        trima_fast_kernel(st, in, n, out, out_n);
    }
    void reset() { st.reset(); }
    bool is_ready() const { return st.stage2.ready(); }
    std::size_t warmup_period() const { return st.period; }
    std::size_t period() const { return st.period; }
    std::optional<double> value() const {
        if (!st.stage2.ready()) return std::nullopt;
        return st.stage1.equal.level(st.stage2.sum / static_cast<double>(st.stage2.filled), st.period);
    }
};

}  // namespace brenzo::core
