// Price momentum oscillator: the one-bar percent change, smoothed with weight
// 2 / n seeded by its first value, times 10, smoothed again the same way.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Turns each finite input into a percent change from the one before, smooths it, scales it by 10
// and smooths it again. Both update and batch advance the same previous input and smoothers, so
// calls to them can be mixed on one stream. A row that yields no finite change or scaled value
// gives no output, yet whatever was advanced before that point stays advanced.
struct Pmo {
    std::optional<double> previous;
    std::optional<double> last;
    ExponentialAverage first;
    ExponentialAverage second;
    std::size_t smoothing1, smoothing2;

    // A smoother of seed window 1 and alpha 2 / window.
    static ExponentialAverage smoother(std::size_t window) {
        ExponentialAverage a(1);
        a.alpha = 2.0 / static_cast<double>(window);
        a.one_minus_alpha = 1.0 - a.alpha;
        return a;
    }
    static Result<Pmo> create(std::size_t s1, std::size_t s2) {
        if (Status e = check_periods(s1, s2)) return *e;
        // A window of 2 gives alpha 1, which just passes its input through; a window of 1 would
        // give alpha 2 and a weight of -1 on the old value.
        if (s1 < 2 || s2 < 2) return CoreError::invalid_period("PMO smoothing periods must be >= 2");
        return Pmo{std::nullopt, std::nullopt, smoother(s1), smoother(s2), s1, s2};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (!previous) {
            previous = x;
            return std::nullopt;
        }
        const double p = *previous;
        // Moved on before the change is tested, so an x whose change overflows still becomes the
        // next base.
        previous = x;
        const double r = p == 0.0 ? 0.0 : (x / p + (-1.0)) * 100.0;
        if (!is_finite(r)) return std::nullopt;
        // The dereference relies on the seed window of 1: the first finite change already gives a
        // value.
        const double s1 = *first.step(r);
        const double m = s1 * 10.0;
        if (!is_finite(m)) return std::nullopt;
        const double s2 = *second.step(m);
        last = s2;
        return s2;
    }
    // The column: the step until both smoothers hold a value, then the same
    // arithmetic on locals (the state's optionals and flags off the loop).
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        assert_batch_lengths(n, out_n);
        std::size_t i = 0;
        // A state that is already warm skips this loop. The second smoother is seeded only after
        // the first, so its flag covers both.
        for (; i < n && !(previous && second.seeded); ++i) out[i] = update(in[i]).value_or(NO_VALUE);
        if (i == n) return;
        double p = *previous, v1 = first.value, v2 = second.value;
        const double a1 = first.alpha, d1 = first.one_minus_alpha;
        const double a2 = second.alpha, d2 = second.one_minus_alpha;
        for (; i < n; ++i) {
            const double x = in[i];
            out[i] = NO_VALUE;
            if (!is_finite(x)) [[unlikely]]
                continue;
            const double q = p;
            p = x;
            const double r = q == 0.0 ? 0.0 : (x / q + (-1.0)) * 100.0;
            if (!is_finite(r)) [[unlikely]]
                continue;
            // Must round exactly as the smoother's own step does, or the column would drift from
            // update.
            v1 = std::fma(a1, r, d1 * v1);
            const double m = v1 * 10.0;
            // Here v1 has already taken the change while v2 keeps its old value, as in update.
            if (!is_finite(m)) [[unlikely]]
                continue;
            v2 = std::fma(a2, m, d2 * v2);
            out[i] = v2;
        }
        previous = p;
        first.value = v1;
        second.value = v2;
        last = v2;
    }
    void reset() {
        previous.reset();
        last.reset();
        first.reset();
        second.reset();
    }
    bool is_ready() const { return last.has_value(); }
    // One input for the base and one for the first change, which seeds both smoothers whatever
    // their windows: 100 then 102 gives about 2 * 10 = 20.
    std::size_t warmup_period() const { return 2; }
    std::tuple<std::size_t, std::size_t> periods() const { return {smoothing1, smoothing2}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
