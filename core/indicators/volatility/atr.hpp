// Average true range: the true range of every bar smoothed by the Wilder
// average in its reciprocal form. AtrState and atr_step are embedded unchanged
// by NATR, SuperTrend and other true-range smoothers.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct AtrState {
    std::optional<double> prev_close;
    std::size_t period = 1;
    double n_minus_1 = 0.0;  // period - 1, stored once
    double recip = 1.0;      // 1 / period, stored once
    double seed_sum = -0.0;
    std::size_t seed_count = 0;
    double value_ = 0.0;
    bool seeded = false;

    AtrState() = default;
    // The caller has validated the period (1 ..= MAX_PERIOD).
    explicit AtrState(std::size_t n)
        : period(n), n_minus_1(static_cast<double>(n - 1)), recip(1.0 / static_cast<double>(n)) {}

    // One validated bar: the smoothed true range, or nothing while seeding.
    std::optional<double> step(double high, double low, double close) {
        const double tr = true_range(high, low, prev_close);
        prev_close = close;
        if (seeded) {
            value_ = std::fma(value_, n_minus_1, tr) * recip;
            return value_;
        }
        seed_sum = seed_sum + tr;
        ++seed_count;
        if (seed_count == period) {
            value_ = seed_sum / static_cast<double>(seed_count);
            seeded = true;
            return value_;
        }
        return std::nullopt;
    }

    bool fresh() const { return !seeded && seed_count == 0 && !prev_close; }
    bool ready() const { return seeded; }
    std::optional<double> value() const { return seeded ? std::optional<double>(value_) : std::nullopt; }

    // Back to fresh; the period and both stored constants stay.
    void reset() {
        prev_close.reset();
        seed_sum = -0.0;
        seed_count = 0;
        value_ = 0.0;
        seeded = false;
    }
};

inline std::optional<double> atr_step(AtrState& s, double high, double low, double close) {
    return s.step(high, low, close);
}

// Whole columns, values and final state bit for bit those of atr_step row by
// row. All four lengths must be equal.
void atr_batch_kernel(AtrState& s, const double* high, const double* low, const double* close,
                      std::size_t n, double* out, std::size_t out_n);
// Vectorised: the smoothing as a linear recurrence in blocks; agrees with
// atr_batch_kernel to a few units in the last place. Falls back to it when the
// state is not fresh, n < period or an input exceeds FAST_INPUT_BOUND.
void atr_fast_kernel(AtrState& s, const double* high, const double* low, const double* close,
                     std::size_t n, double* out, std::size_t out_n);

// Row by row from any state, bit for bit atr_step on every row; once the
// state is seeded the rows go through the exact column body. Inputs are
// validated rows (finite, low <= close <= high).
void atr_rows(AtrState& s, const double* high, const double* low, const double* close, std::size_t n,
              double* out);

// The whole-column roads of ATR.batch / batch_fast: every row is judged by the
// column rule (finite high and low, low <= close <= high) before any is
// applied; answers false, with the state untouched, when some row fails.
// Fresh inputs are judged block by block while the blocks are computed, the
// state being written only at the end.
bool atr_columns(AtrState& s, const double* high, const double* low, const double* close, std::size_t n,
                 double* out, std::size_t out_n, bool fast);

// The ATR indicator.
struct Atr {
    AtrState s;

    static Result<Atr> create(std::size_t period);
    std::optional<double> update(const Candle& c) { return s.step(c.high, c.low, c.close); }
    void reset() { s.reset(); }
    bool is_ready() const { return s.seeded; }
    std::size_t warmup_period() const { return s.period; }
    std::size_t period() const { return s.period; }
};

}  // namespace brenzo::core
