// EmpiricalModeDecomposition: a band-pass tuned to `period`; the trend value
// is the mean band-pass output over the last 2 * period values, and `fraction`
// times the 50-value means of its peaks and valleys give the upper and lower
// thresholds. The three window sums are plain running sums.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct EmdState {
    std::size_t period = 20;
    double fraction = 0.1;
    BandPassCore bandpass;
    double peak = 0.0, valley = 0.0;
    Ring<double> band, peaks, valleys;  // 2 * period, 50 and 50 values
    double band_sum = 0.0, peak_sum = 0.0, valley_sum = 0.0;
    double upper = 0.0, lower = 0.0;
    std::optional<double> last;

    void reset() {
        bandpass.reset();
        peak = valley = 0.0;
        band.clear();
        peaks.clear();
        valleys.clear();
        band_sum = peak_sum = valley_sum = 0.0;
        upper = lower = 0.0;
        last.reset();
    }
};

// Appends v to a window kept with a running sum.
inline void emd_push(Ring<double>& w, double& sum, double v) {
    if (w.full()) sum = sum - w.pop_front();
    w.push_back(v);
    sum = v + sum;
}

inline std::optional<double> emd_step(EmdState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const double bp1 = s.bandpass.bp1, bp2 = s.bandpass.bp2;
    const double bp = s.bandpass.step(x);
    if (bp1 > bp && bp1 > bp2) s.peak = bp1;
    if (bp > bp1 && bp2 > bp1) s.valley = bp1;
    emd_push(s.band, s.band_sum, bp);
    emd_push(s.peaks, s.peak_sum, s.peak);
    emd_push(s.valleys, s.valley_sum, s.valley);
    if (!s.band.full() || !s.peaks.full()) return std::nullopt;
    s.upper = (s.fraction * s.peak_sum) / 50.0;
    s.lower = (s.fraction * s.valley_sum) / 50.0;
    const double trend = s.band_sum / static_cast<double>(2 * s.period);
    s.last = trend;
    return trend;
}

struct EmpiricalModeDecomposition {
    EmdState state;

    static Result<EmpiricalModeDecomposition> create(std::size_t period, double fraction) {
        if (Status e = check_period(period)) return *e;
        if (!is_finite(fraction) || !(fraction > 0.0) || fraction > 1.0)
            return CoreError::invalid_period("fraction must be in (0, 1]");
        EmdState s;
        s.period = period;
        s.fraction = fraction;
        const double n = static_cast<double>(period);
        s.bandpass = BandPassCore(1.2566370614359172 / n, n);
        s.band = Ring<double>(2 * period);
        s.peaks = Ring<double>(50);
        s.valleys = Ring<double>(50);
        return EmpiricalModeDecomposition{std::move(s)};
    }
    std::optional<double> update(double x) { return emd_step(state, x); }
    void reset() { state.reset(); }
    bool is_ready() const { return state.last.has_value(); }
    std::size_t warmup_period() const { return 2 * state.period >= 51 ? 2 * state.period : 50; }
    std::size_t period() const { return state.period; }
    double fraction() const { return state.fraction; }
    // fraction * SMA(peak, 50) after the last value; 0.0 before it.
    double upper() const { return state.upper; }
    // fraction * SMA(valley, 50) after the last value; 0.0 before it.
    double lower() const { return state.lower; }
};

}  // namespace brenzo::core
