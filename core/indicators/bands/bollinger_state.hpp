// Bollinger bands: the mean of the last n values with lines a multiple of the
// population standard deviation above and below it. BollingerState and its
// step are shared by the bandwidth, %B, double-band and squeeze indicators.
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// (upper, middle, lower, stddev)
using BollingerRow = std::array<double, 4>;

// The moving scalars of a Bollinger window, kept apart from the ring so that
// the whole-column routine can hold them in locals. A window whose values are
// all equal (`watch` counts the equal values that end it) is anchored on
// that value with both sums zero: its mean is the value and its deviation 0,
// which the sums of equal values need not give (14 x 92.12 summed in order
// and divided by 14 is 92.11999999999999).
struct BollingerFields {
    std::size_t next = 0;
    std::size_t held = 0;
    double anchor = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    std::size_t pushes = 0;
    bool anchored = false;
    SeriesWatch watch;
};

struct BollingerState {
    std::unique_ptr<double[]> ring;  // never read beyond the held values
    std::size_t period = 1;
    double multiplier = 2.0;
    BollingerFields f;
    // A window that comes to hold only two values is re-summed about its
    // mean; kept beside the fields, which the whole-column routine holds in
    // registers only while they stay this small.
    TwoValueRun two;

    BollingerState() = default;
    // The caller has validated both.
    BollingerState(std::size_t n, double mult) : ring(new double[n]), period(n), multiplier(mult) {}

    bool full() const { return f.held == period; }
    // The window is full and all its values are equal.
    bool flat() const { return f.held == period && f.watch.flat(period); }
    void reset() {
        f = BollingerFields{};
        two = TwoValueRun{};
    }
};

// period 0: PeriodZero; above MAX_PERIOD: InvalidPeriod; then the multiplier.
Status check_bollinger(std::size_t period, double multiplier);

std::optional<BollingerRow> bollinger_step(BollingerState& s, double x);

// Four values per input (NaN rows where the step answers nothing).
void batch_bands(BollingerState& s, const double* x, std::size_t n, double* out, std::size_t out_len);

// The vectorised road: the kernel when eligible, batch_bands otherwise.
void bollinger_batch_fast(BollingerState& s, const double* x, std::size_t n, double* out, std::size_t out_len);

// Bandwidth (upper - lower) / middle, or %B (x - lower) / (upper - lower).
struct BollingerReading {
    enum class Kind { Bandwidth, PercentB };
    BollingerState w;
    Kind kind = Kind::Bandwidth;
    std::optional<double> last;

    static Result<BollingerReading> create(Kind kind, std::size_t period, double multiplier);
    std::optional<double> update(double x);
    // One value per input (NaN where the step answers nothing).
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len);
    void reset() {
        w.reset();
        last.reset();
    }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
    std::size_t period() const { return w.period; }
    double multiplier() const { return w.multiplier; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
