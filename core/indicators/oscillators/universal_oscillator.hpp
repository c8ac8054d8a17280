// Ehlers' universal oscillator: a whitened two-bar difference through a
// two-pole super smoother, normalised by a decaying peak.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/oscillators/rsi.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct UniversalOscillator {
    std::optional<double> noise1, filt1, filt2;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0;
    std::optional<double> prev1, prev2;
    std::optional<double> last;
    std::size_t period = 20;
    double peak = 0.0;
    bool faded = false;  // the filter decayed past FADE_FLOOR on this stretch without change

    static Result<UniversalOscillator> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        UniversalOscillator u;
        u.period = period;
        const double w = 4.442882938158366 / static_cast<double>(period);
        const double a1 = std::exp(-w);
        u.c2 = (a1 + a1) * std::cos(w);
        u.c3 = (-a1) * a1;
        u.c1 = (1.0 - u.c2) - u.c3;
        return u;
    }
    void shift(double x) {
        prev2 = prev1;
        prev1 = x;
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (!prev2) {
            shift(x);
            return std::nullopt;
        }
        const double n = (x - *prev2) * 0.5;
        if (!is_finite(n)) {
            shift(x);
            return last;
        }
        double f;
        // filt2 is filt1 of the step before, which set noise1 and filt1 too.
        if (filt2) {
            const double m = midpoint(*noise1, n);
            f = (c1 * m + c2 * *filt1) + c3 * *filt2;
        } else {
            f = n;
        }
        filt2 = filt1;
        filt1 = f;
        noise1 = n;
        peak = max_skip_nan(0.991 * peak, std::fabs(f));
        double out = 0.0;
        if (peak > 0.0) {
            out = f / peak;
            if (out < -1.0) out = -1.0;
            if (out > 1.0) out = 1.0;
        }
        // Without change the filter decays faster than the peak, so the value
        // tends to 0; once the filter has faded into the subnormal range its
        // rounding would be read against the peak: the value it had stays. A
        // filter that is exactly 0 without having faded answers 0.0.
        if (n != 0.0) {
            faded = false;
        } else if (std::fabs(f) < FADE_FLOOR && last && (faded || f != 0.0)) [[unlikely]] {
            faded = true;
            out = *last;
        }
        shift(x);
        last = out;
        return out;
    }
    void reset() {
        noise1.reset();
        filt1.reset();
        filt2.reset();
        prev1.reset();
        prev2.reset();
        last.reset();
        peak = 0.0;
        faded = false;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 3; }
};

}  // namespace brenzo::core
