// Geometric moving average: exp of the mean of the logarithms of the last n
// positive inputs. Each input is split exactly into a mantissa in [0.5, 1)
// and a power of two; the logs of the mantissas are summed (the sum rebuilt
// exactly every n accepted inputs) and the exponents counted as integers, so
// that the same inputs times 2^k answer the same bits times 2^k.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct GmaState {
    struct Term {
        double log_mantissa;  // ln of the input's mantissa, in [-ln 2, 0)
        int exponent;         // the input is that mantissa times 2^exponent
    };
    Ring<Term> logs;
    std::size_t period = 1;
    double count = 1.0;    // the period as a double, the mean's divisor
    double log_sum = 0.0;  // of the mantissas' logs in the window
    // The exponents' sum in the window, exactly: quotient * period + remainder,
    // 0 <= remainder < period.
    std::int64_t exponent_quotient = 0;
    std::int64_t exponent_remainder = 0;
    std::size_t since_rebuild = 0;
};

// Only finite inputs greater than zero are accepted; the rest are ignored.
std::optional<double> gma_step(GmaState& s, double x);
// The steps over a column, without the answers' trips through optionals.
void gma_batch(GmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n);

struct Gma {
    GmaState state;

    static Result<Gma> create(std::size_t period);
    std::optional<double> update(double x) { return gma_step(state, x); }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        gma_batch(state, in, n, out, out_n);
    }
    void reset() {
        state.logs.clear();
        state.log_sum = 0.0;
        state.exponent_quotient = 0;
        state.exponent_remainder = 0;
        state.since_rebuild = 0;
    }
    bool is_ready() const { return state.logs.full(); }
    std::size_t warmup_period() const { return state.period; }
    std::size_t period() const { return state.period; }
};

}  // namespace brenzo::core
