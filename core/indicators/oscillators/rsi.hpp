// Relative strength index with Wilder smoothing: the RSI state and step that
// several oscillators embed, and the RSI indicator built on them.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct RsiState {
    std::optional<double> value;
    std::vector<double> gains;   // seed buffer: the first `period` gains
    std::vector<double> losses;  // seed buffer: the first `period` losses
    std::size_t period = 1;
    double period_minus_one = 0.0;
    double inv_period = 1.0;
    double prev = 0.0;
    double avg_gain = 0.0;
    double avg_loss = 0.0;
    bool has_prev = false;
    bool seeded = false;

    void reset();
};

// Checks the window, then reserves both seed buffers for `period` entries.
Result<RsiState> rsi_new(std::size_t period);

// One input: the RSI once seeded, nothing during warm-up or for NaN/inf.
std::optional<double> rsi_step(RsiState& s, double x);

// Whole-column routines: the exact one (bit-identical to rsi_step per element)
// and the vectorised kernel (within a few ulps, continuing from its averages).
void rsi_batch(RsiState& s, const double* in, std::size_t n, double* out, std::size_t out_n);
void rsi_fast_kernel(RsiState& s, const double* in, std::size_t n, double* out, std::size_t out_n);

// The RSI indicator: one RsiState.
struct Rsi {
    RsiState st;

    static Result<Rsi> create(std::size_t period);
    std::optional<double> update(double x) { return rsi_step(st, x); }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        rsi_batch(st, in, n, out, out_n);
    }
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
        rsi_fast_kernel(st, in, n, out, out_n);
    }
    void reset() { st.reset(); }
    bool is_ready() const { return st.value.has_value(); }
    std::size_t warmup_period() const { return st.period + 1; }
    std::size_t period() const { return st.period; }
    std::optional<double> value() const { return st.value; }
};

}  // namespace brenzo::core
