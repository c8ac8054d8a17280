// AUTOCORRPGRAM: the dominant cycle in bars from an autocorrelation
// periodogram. Each input is roofing-filtered; three-point correlations of the
// newest filtered values with every lag are turned into a power per candidate
// period, smoothed, normalised to a slowly decaying maximum, and the periods
// whose power is at least half of it are averaged. On a halt the roofing
// filter rings down towards 0 while the correlations, which read only ratios
// of its values, go on as the exact values give; once its values are below
// AUTOCORR_FADE (where the products of two spreads near the subnormal range)
// the filter's memory and the ring are held lifted by a power of two (see
// FadeLift) and put back on the next move. On a bounce between two prices
// (an input that repeats the one two bars back) the sum of the last two
// high-pass values decays by the pole while the two values stay large; where
// their computed sum has cancelled, the smoother takes half the decayed sum
// as its midpoint (see HighPassPair), so the correlations read the exact
// data's decay, not its rounding; once below AUTOCORR_FADE there, the
// decaying values are held lifted in the same way.
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>
#include <vector>

#include "core/blocks/fade_lift.hpp"
#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Pairs above this count are computed per input instead of tabled.
inline constexpr std::size_t AUTOCORR_TABLE_LIMIT = 65536;

// Filtered values below this in magnitude are lifted on a halt: a
// correlation's denominator multiplies two spreads of three of them, a
// fourth power, which must stay a normal number.
inline constexpr double AUTOCORR_FADE = 0x1p-200;

// Whether (max - min + 1) * (max - 2) pairs fit the table, without overflow;
// min < max and max >= 3.
bool autocorr_table_fits(std::size_t min_period, std::size_t max_period);

struct AutocorrelationPeriodogramState {
    struct CosSin {
        double cos;
        double sin;
    };

    RoofingCore roofing;
    HighPassPair pair;         // of the roofing filter's high-pass
    Ring<double> filtered;     // the last max_period + 3 roofing outputs, oldest first
    std::vector<double> power;  // smoothed power, indexed by period
    std::vector<double> corr;   // lag correlations of one input, indexed by lag
    std::vector<CosSin> table;  // per period, per lag 3 ..= max; empty when too large
    std::size_t min_period = 10;
    std::size_t max_period = 48;
    double max_power = 0.0;
    std::optional<double> last;
    FadeLift lift;         // of the roofing filter's memory and the ring
    FadeLift bounce_lift;  // of the values that decay on a bounce (each_bouncing)

    void reset();
    // f(v) on every value of the roofing filter's memory and the ring.
    template <class F>
    void each_filtered(F&& f);
    // f(v) on the decayed sum, the smoother's outputs and the ring.
    template <class F>
    void each_bouncing(F&& f);
};

std::optional<double> autocorrelation_periodogram_step(AutocorrelationPeriodogramState& s, double x);

struct AutocorrelationPeriodogram {
    AutocorrelationPeriodogramState state;

    static Result<AutocorrelationPeriodogram> create(std::size_t min_period, std::size_t max_period);
    std::optional<double> update(double x) { return autocorrelation_periodogram_step(state, x); }
    void reset() { state.reset(); }
    bool is_ready() const { return state.last.has_value(); }
    std::size_t warmup_period() const { return state.max_period + 3; }
    std::tuple<std::size_t, std::size_t> periods() const { return {state.min_period, state.max_period}; }
    std::optional<double> value() const { return state.last; }
};

}  // namespace brenzo::core
