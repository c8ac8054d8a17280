// Chaikin oscillator: the fast minus the slow exponential average of the
// accumulation/distribution line. A line that overflows or turns NaN is not
// fed to the averages: every bar answers nothing from then on until reset.
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/indicators/volume/money_flow.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ChaikinOscillator {
    std::size_t fast = 3;
    std::size_t slow = 10;
    double cumulative = 0.0;
    bool has_value = false;  // set by the first bar, even one that spoils the line
    ExponentialAverage fast_average;
    ExponentialAverage slow_average;

    static Result<ChaikinOscillator> create(std::size_t fast, std::size_t slow);

    std::optional<double> step(double high, double low, double close, double volume) {
        cumulative = money_flow_volume(high, low, close, volume) + cumulative;
        has_value = true;
        if (!is_finite(cumulative)) return std::nullopt;
        const std::optional<double> f = fast_average.step(cumulative);
        const std::optional<double> s = slow_average.step(cumulative);
        if (f && s) return *f - *s;
        return std::nullopt;
    }
    std::optional<double> update(const Candle& c) { return step(c.high, c.low, c.close, c.volume); }

    // Columns high, low, close, volume and the output, all of length n. Every
    // row is judged by the candle rules (the close standing in for the open)
    // before any is applied: on a bad row the state is untouched and the first
    // bad row's error is answered. Values and end state are those of update
    // row by row.
    Status batch(const double* high, const double* low, const double* close, const double* volume,
                 std::size_t n, double* out, std::size_t out_n);
    // The same checks and answers; on a fresh object with at least `slow`
    // rows all within the fast input bound, the vectorised tail computes the
    // rows after the first value (within a few units in the last place of
    // batch), otherwise it is batch.
    Status batch_fast(const double* high, const double* low, const double* close, const double* volume,
                      std::size_t n, double* out, std::size_t out_n);

    void reset() {
        cumulative = 0.0;
        has_value = false;
        fast_average.reset();
        slow_average.reset();
    }
    bool is_ready() const { return fast_average.seeded && slow_average.seeded; }
    std::size_t warmup_period() const { return slow; }
    std::tuple<std::size_t, std::size_t> periods() const { return {fast, slow}; }
};

// The column routines behind batch. All columns have one length n.
// Checks every row (open, high, low, close, volume; the class passes its
// close as the open) and, when all are valid, runs chaikin_batch_columns;
// false, with nothing written and the state untouched, otherwise.
bool chaikin_batch_ohlcv(ChaikinOscillator& s, const double* open, const double* high, const double* low,
                         const double* close, const double* volume, std::size_t n, double* out,
                         std::size_t out_n);
// As chaikin_batch_ohlcv, by the vectorised tail when the object is fresh,
// n >= slow and every row is within the fast input bound.
bool chaikin_fast_kernel(ChaikinOscillator& s, const double* open, const double* high, const double* low,
                         const double* close, const double* volume, std::size_t n, double* out,
                         std::size_t out_n);
// Valid rows: the streaming step while an average is unseeded, then the steady
// phase by the exact column loop of the kernel table; bit for bit update.
void chaikin_batch_columns(ChaikinOscillator& s, const double* high, const double* low, const double* close,
                           const double* volume, std::size_t n, double* out, std::size_t out_n);
// The streaming step over rows [0, out_n) while an average is unseeded;
// answers the number of rows consumed.
std::size_t chaikin_seed_rows(ChaikinOscillator& s, const double* high, const double* low, const double* close,
                              const double* volume, double* out, std::size_t out_n);
// The candle error of the first invalid row; there must be one.
CoreError report_first_invalid_bar(const double* high, const double* low, const double* close,
                                   const double* volume, std::size_t n);

}  // namespace brenzo::core
