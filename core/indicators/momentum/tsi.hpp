// True strength index: the double-smoothed one-bar momentum over the same
// double smoothing of its absolute value, times 100. On a halt the four
// averages fade towards 0 while their ratios go on as the exact values give;
// once the absolute side is below FADE_FLOOR they are held lifted by a power
// of two (see FadeLift) and put back on the next move.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/bounded_ratio.hpp"
#include "core/blocks/fade_lift.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Tsi {
    std::optional<double> previous;
    std::optional<double> last;
    ExponentialAverage mom_long, mom_short, abs_long, abs_short;
    std::size_t long_period, short_period;
    FadeLift lift;  // of the four averages' values

    static Result<Tsi> create(std::size_t lng, std::size_t sht) {
        if (Status e = check_periods(lng, sht)) return *e;
        if (lng > MAX_PERIOD || sht > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Tsi{std::nullopt,           std::nullopt,           ExponentialAverage(lng),
                   ExponentialAverage(sht), ExponentialAverage(lng), ExponentialAverage(sht),
                   lng,                     sht};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (!previous) {
            previous = x;
            return std::nullopt;
        }
        const double m = x - *previous;
        previous = x;
        if (!is_finite(m)) return std::nullopt;
        if (lift.lifted() && m != 0.0) [[unlikely]]
            lift.drop(mom_long.value, mom_short.value, abs_long.value, abs_short.value);
        std::optional<double> num;
        if (std::optional<double> ml = mom_long.step(m); ml && is_finite(*ml))
            if (std::optional<double> ms = mom_short.step(*ml)) num = 100.0 * *ms;
        std::optional<double> al = abs_long.step(std::fabs(m));
        if (!al || !is_finite(*al)) return std::nullopt;
        std::optional<double> d = abs_short.step(*al);
        if (!d || !num) return std::nullopt;
        const double v = percent_signed(*num, mom_short.value, *d);
        if (*d < FADE_FLOOR && m == 0.0 && *d > 0.0) [[unlikely]]
            lift.lift(mom_long.value, mom_short.value, abs_long.value, abs_short.value);
        last = v;
        return v;
    }
    // Per-row steps until the first answer; then, for a column below 1e300
    // (no momentum or average can overflow), the same arithmetic without the
    // step's tests, but for the rows where the averages fade. Hand-fused:
    // without the tests it outruns the frame's row loop.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        assert_batch_lengths(n, out_n);
        if (!fast::bounded(in, n, 1e300)) {
            default_batch_loop(*this, in, n, out, out_n);
            return;
        }
        std::size_t i = 0;
        for (; i < n && !last; ++i) {
            std::optional<double> v = update(in[i]);
            out[i] = v ? *v : NO_VALUE;
        }
        while (i < n) {
            if (!fading()) i = fused_rows(in, i, n, out);
            // The row that would fade the averages, and the rows after it
            // while they are lifted or faded, are the step's.
            while (i < n) {
                std::optional<double> v = update(in[i]);
                out[i++] = v ? *v : NO_VALUE;
                if (!fading()) break;
            }
        }
    }
    bool fading() const { return lift.lifted() || abs_short.value < FADE_FLOOR; }
    // Rows from i on until a row would leave the absolute side below the
    // floor (that row is not taken); answers the first row not taken. The
    // absolute side is stepped first (the four averages are apart but for
    // their chains), so a row not taken leaves the momentum side untouched.
    std::size_t fused_rows(const double* in, std::size_t i, std::size_t n, double* out) {
        const std::size_t start = i;
        double prev = *previous, ml = mom_long.value, ms = mom_short.value, al = abs_long.value,
               as = abs_short.value;
        for (; i < n; ++i) {
            const double m = in[i] - prev;
            const double al1 = std::fma(abs_long.alpha, std::fabs(m), abs_long.one_minus_alpha * al);
            const double as1 = std::fma(abs_short.alpha, al1, abs_short.one_minus_alpha * as);
            if (as1 < FADE_FLOOR) [[unlikely]]
                break;
            al = al1;
            as = as1;
            ml = std::fma(mom_long.alpha, m, mom_long.one_minus_alpha * ml);
            ms = std::fma(mom_short.alpha, ml, mom_short.one_minus_alpha * ms);
            prev = in[i];
            out[i] = percent_signed(100.0 * ms, ms, as);
        }
        previous = prev;
        mom_long.value = ml;
        mom_short.value = ms;
        abs_long.value = al;
        abs_short.value = as;
        if (i > start) last = out[i - 1];
        return i;
    }
    void reset() {
        previous.reset();
        last.reset();
        mom_long.reset();
        mom_short.reset();
        abs_long.reset();
        abs_short.reset();
        lift.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return long_period + short_period; }
    std::tuple<std::size_t, std::size_t> periods() const { return {long_period, short_period}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
