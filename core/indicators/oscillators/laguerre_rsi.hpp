// Laguerre RSI: Ehlers' four-stage Laguerre filter, with the RSI taken over
// the differences between adjacent stages. Over a halt the stages close in
// on the price, and their differences soon fall to the rounding of the
// stages themselves; so while the input holds still the differences of the
// stages from the price are carried by their own recursion (the stages' with
// the price taken out, which rounds relative to the differences, not to the
// price), and the answer is read from them.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/fade_lift.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct LaguerreRsi {
    std::optional<double> last;
    double gamma = 0.5;
    double one_minus_gamma = 0.5;
    double l0 = 0.0, l1 = 0.0, l2 = 0.0, l3 = 0.0;
    bool seeded = false;
    double previous = 0.0;            // the latest accepted input
    bool halted = false;              // the input repeated the one before
    double d[4] = {0.0, 0.0, 0.0, 0.0};  // on a halt: the stages less the price
    FadeLift lift;                    // d held times a power of two once small

    static Result<LaguerreRsi> create(double gamma) {
        if (!is_finite(gamma) || !(gamma >= 0.0 && gamma <= 1.0))
            return CoreError::invalid_period("LaguerreRSI gamma must be a finite value in [0, 1]");
        LaguerreRsi s;
        s.gamma = gamma;
        s.one_minus_gamma = 1.0 - gamma;
        return s;
    }
    // The oscillator of four stage values (or their differences from one price).
    // Each pair adds its difference to one side and nothing to the other
    // (adding 0 is exact), so both sums are formed without a branch.
    [[gnu::always_inline]] static double oscillator(double a0, double a1, double a2, double a3) {
        const bool r0 = a0 >= a1, r1 = a1 >= a2, r2 = a2 >= a3;
        const double u0 = r0 ? a0 - a1 : 0.0, w0 = r0 ? 0.0 : a1 - a0;
        const double u1 = r1 ? a1 - a2 : 0.0, w1 = r1 ? 0.0 : a2 - a1;
        const double u2 = r2 ? a2 - a3 : 0.0, w2 = r2 ? 0.0 : a3 - a2;
        const double up = (u0 + u1) + u2, down = (w0 + w1) + w2;
        if (up + down <= 0.0) [[unlikely]] return 50.0;
        double out = (up * 100.0) / (up + down);
        if (out < 0.0) out = 0.0;
        if (out > 100.0) out = 100.0;
        return out;
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (!seeded) [[unlikely]] {
            l0 = l1 = l2 = l3 = x;
            seeded = true;
            previous = x;
            last = 50.0;
            return last;
        }
        const double g = gamma;
        const double p0 = l0, p1 = l1, p2 = l2, p3 = l3;
        l0 = p0 * g + x * one_minus_gamma;
        l1 = p1 * g + (p0 - g * l0);
        l2 = p2 * g + (p1 - g * l1);
        l3 = p3 * g + (p2 - g * l2);
        const bool still = x == previous;
        previous = x;
        if (still) [[unlikely]] {
            last = on_halt(!halted, x, p0, p1, p2, p3);
            halted = true;
        } else {
            halted = false;
            last = oscillator(l0, l1, l2, l3);
        }
        return last;
    }
    // The column's steps with the stages in locals (the update's, row by row).
    void batch(const double* in, std::size_t n, double* out, std::size_t /*out_len*/) {
        std::size_t i = 0;
        for (; i < n && !seeded; ++i) {
            const std::optional<double> r = update(in[i]);
            out[i] = r ? *r : NO_VALUE;
        }
        if (i == n) return;
        const double g = gamma, h = one_minus_gamma;
        double s0 = l0, s1 = l1, s2 = l2, s3 = l3, prev = previous, answer = *last;
        bool run = halted;
        for (; i < n; ++i) {
            const double x = in[i];
            if (!is_finite(x)) [[unlikely]] {
                out[i] = NO_VALUE;
                continue;
            }
            const double p0 = s0, p1 = s1, p2 = s2, p3 = s3;
            s0 = p0 * g + x * h;
            s1 = p1 * g + (p0 - g * s0);
            s2 = p2 * g + (p1 - g * s1);
            s3 = p3 * g + (p2 - g * s2);
            if (x == prev) [[unlikely]] {
                answer = on_halt(!run, x, p0, p1, p2, p3);
                run = true;
            } else {
                run = false;
                answer = oscillator(s0, s1, s2, s3);
            }
            prev = x;
            out[i] = answer;
        }
        l0 = s0, l1 = s1, l2 = s2, l3 = s3;
        previous = prev;
        halted = run;
        last = answer;
    }
    // A step on the input of the step before: the stages' step with the price
    // taken out (1 - gamma times the price, less the price, is -gamma times
    // it), begun from the previous stages less the price (exact, near it) when
    // the row before was no halt (`begin`).
    [[gnu::noinline]] double on_halt(bool begin, double x, double p0, double p1, double p2, double p3) {
        if (begin) {
            d[0] = p0 - x, d[1] = p1 - x, d[2] = p2 - x, d[3] = p3 - x;
            lift.reset();
        }
        const double g = gamma;
        const double q0 = d[0], q1 = d[1], q2 = d[2];
        d[0] = q0 * g;
        d[1] = d[1] * g + (q0 - g * d[0]);
        d[2] = d[2] * g + (q1 - g * d[1]);
        d[3] = d[3] * g + (q2 - g * d[2]);
        // Only their ratios count: lifted by powers of two, exactly, they
        // never reach the subnormal range.
        lift.lift_all([&](auto&& f) { for (double& v : d) f(v); }, 0x1p-512);
        return oscillator(d[0], d[1], d[2], d[3]);
    }
    void reset() {
        last.reset();
        l0 = l1 = l2 = l3 = 0.0;
        seeded = false;
        halted = false;
        lift.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 1; }
    double gamma_value() const { return gamma; }
};

}  // namespace brenzo::core
