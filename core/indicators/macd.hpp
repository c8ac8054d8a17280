// MACD: fast minus slow exponential average of the input (the MACD line), an
// exponential average of that line (signal) and their difference
// (histogram). One state serves MACD, MACDFIX, MacdHistogram and the MACD part
// of ElderImpulse.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

using MacdTriple = std::array<double, 3>;  // macd, signal, histogram

struct MacdState {
    std::optional<MacdTriple> last;
    ExponentialAverage fast;
    ExponentialAverage slow;
    ExponentialAverage signal;
    std::size_t fast_period = 12;
    std::size_t slow_period = 26;
    std::size_t signal_period = 9;

    // Zeros first, then fast < slow, then MAX_PERIOD.
    static Result<MacdState> create(std::size_t fast, std::size_t slow, std::size_t signal);
    // Fixed constants 0.15 and 0.075 over seed lengths 12 and 26.
    static Result<MacdState> create_fix(std::size_t signal);

    std::optional<MacdTriple> update(double x);
    // Whole column, exact: bit-identical to update over each value.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_len);
    // Vectorised look-ahead kernel when eligible, else batch.
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_len);
    void reset();
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return slow_period + signal_period - 1; }
    bool fresh() const { return !last && fast.fresh() && slow.fresh() && signal.fresh(); }
    std::tuple<std::size_t, std::size_t, std::size_t> periods() const {
        return {fast_period, slow_period, signal_period};
    }
};

// The MACD step after the caller's finiteness test of x.
std::optional<MacdTriple> macd_step_finite(MacdState& s, double x);

// Row-major output of three values per input.
void batch_macd(MacdState& s, const double* in, std::size_t n, double* out, std::size_t out_len);
void macd_fast_kernel(MacdState& s, const double* in, std::size_t n, double* out, std::size_t out_len);

}  // namespace brenzo::core
