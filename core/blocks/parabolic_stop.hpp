// The parabolic stop-and-reverse step, written once for PSAR and SAREXT: long
// and short runs each with their own starting factor, step and cap. The
// extended form (SAREXT) adds a chosen start, an offset that pushes a reversal
// level away from the price, and a signed answer (negative while short); PSAR
// is the plain form with the same factors on both sides. The plain form is a
// separate instantiation rather than an offset of zero, because s + |s| * 0
// turns a reversal level of -0.0 into +0.0.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

inline bool positive_factor(double v) { return is_finite(v) && v > 0.0; }

template <bool Extended>
struct ParabolicStop {
    double start_value = 0.0;  // extended: 0 lets the first two bars choose, > 0 starts long there, < 0 short at |v|
    double offset_on_reverse = 0.0;  // extended only
    double init_long = 0.02;
    double accel_long = 0.02;
    double max_long = 0.2;
    double init_short = 0.02;
    double accel_short = 0.02;
    double max_short = 0.2;
    double prev_high = NO_VALUE;
    double prev_low = NO_VALUE;
    double before_high = NO_VALUE;
    double before_low = NO_VALUE;
    double sar = NO_VALUE;  // stored unsigned
    double ep = NO_VALUE;
    double af = 0.02;
    bool seen = false;
    bool started = false;
    bool is_short = false;

    // Reversal levels: the extended form pushes them away from the price by
    // the offset fraction.
    void turn_short(double s) {
        if constexpr (Extended) sar = s + std::fabs(s) * offset_on_reverse;
        else sar = s;
        is_short = true;
        af = short_init();
    }
    void turn_long(double s) {
        if constexpr (Extended) sar = s - std::fabs(s) * offset_on_reverse;
        else sar = s;
        is_short = false;
        af = init_long;
    }

    [[gnu::always_inline]] std::optional<double> step(double h, double l) {
        if (!seen) {
            prev_high = h;
            prev_low = l;
            seen = true;
            return std::nullopt;
        }
        if (!started) {
            if (!Extended || start_value == 0.0) {
                const double up = h - prev_high;
                const double down = prev_low - l;
                is_short = up < down && down > 0.0;
                sar = is_short ? prev_high : prev_low;
            } else if (start_value > 0.0) {
                is_short = false;
                sar = start_value;
            } else {
                is_short = true;
                sar = std::fabs(start_value);
            }
            ep = is_short ? l : h;
            af = is_short ? short_init() : init_long;
            if (is_short && h >= sar) {
                turn_long(l);
                ep = h;
            } else if (!is_short && l <= sar) {
                turn_short(h);
                ep = l;
            }
            before_high = h;
            before_low = l;
            prev_high = h;
            prev_low = l;
            started = true;
            return answer();
        }
        double next = (ep - sar) * af + sar;
        if (is_short) {
            next = max_of(max_of(next, prev_high), before_high);
            if (h >= next) {
                turn_long(min_of(min_of(ep, prev_low), l));
                ep = h;
            } else {
                // A new extreme moves EP and accelerates (branch-free: it is unpredictable).
                sar = next;
                const bool ext = l < ep;
                af = pick(ext, min_of(af + short_accel(), short_max()), af);
                ep = pick(ext, l, ep);
            }
        } else {
            next = min_of(min_of(next, prev_low), before_low);
            if (l <= next) {
                turn_short(max_of(max_of(ep, prev_high), h));
                ep = l;
            } else {
                sar = next;
                const bool ext = h > ep;
                af = pick(ext, min_of(af + accel_long, max_long), af);
                ep = pick(ext, h, ep);
            }
        }
        before_high = prev_high;
        before_low = prev_low;
        prev_high = h;
        prev_low = l;
        return answer();
    }

    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return step(c.high, c.low); }
    void reset() {
        prev_high = prev_low = before_high = before_low = sar = ep = NO_VALUE;
        af = init_long;
        seen = started = is_short = false;
    }
    bool is_ready() const { return started; }
    std::size_t warmup_period() const { return 2; }

private:
    // The plain form reads the long factors for both sides.
    double short_init() const { return Extended ? init_short : init_long; }
    double short_accel() const { return Extended ? accel_short : accel_long; }
    double short_max() const { return Extended ? max_short : max_long; }
    double answer() const {
        if constexpr (Extended) return is_short ? -sar : sar;
        else return sar;
    }
};

}  // namespace brenzo::core
