// Parabolic stop-and-reverse: the plain PSAR step and the extended SAREXT
// step (chosen start, offset on reversal, separate long/short acceleration,
// signed answer).
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

inline bool positive_factor(double v) { return is_finite(v) && v > 0.0; }

struct Psar {
    double af_start = 0.02;
    double af_step = 0.02;
    double af_max = 0.2;
    double prev_high = NO_VALUE;
    double prev_low = NO_VALUE;
    double before_high = NO_VALUE;
    double before_low = NO_VALUE;
    double sar = NO_VALUE;
    double ep = NO_VALUE;
    double af = 0.02;
    bool seen = false;
    bool started = false;
    bool is_short = false;

    static Result<Psar> create(double start, double step, double max) {
        if (!positive_factor(start) || !positive_factor(step) || !positive_factor(max))
            return CoreError::non_positive_multiplier();
        if (start > max) return CoreError::invalid_period("af_start must be <= af_max");
        Psar p;
        p.af_start = start;
        p.af_step = step;
        p.af_max = max;
        p.af = start;
        return p;
    }

    [[gnu::always_inline]] std::optional<double> step(double h, double l) {
        if (!seen) {
            prev_high = h;
            prev_low = l;
            seen = true;
            return std::nullopt;
        }
        if (!started) {
            const double up = h - prev_high;
            const double down = prev_low - l;
            is_short = up < down && down > 0.0;
            if (is_short) {
                sar = prev_high;
                ep = l;
                if (h >= sar) {
                    is_short = false;
                    sar = l;
                    ep = h;
                    af = af_start;
                }
            } else {
                sar = prev_low;
                ep = h;
                if (l <= sar) {
                    is_short = true;
                    sar = h;
                    ep = l;
                    af = af_start;
                }
            }
            before_high = h;
            before_low = l;
            prev_high = h;
            prev_low = l;
            started = true;
            return sar;
        }
        double next = (ep - sar) * af + sar;
        if (is_short) {
            next = max_of(max_of(next, prev_high), before_high);
            if (h >= next) {
                sar = min_of(min_of(ep, prev_low), l);
                ep = h;
                af = af_start;
                is_short = false;
            } else {
                // A new extreme moves EP and accelerates (branch-free: it is unpredictable).
                sar = next;
                const bool ext = l < ep;
                af = pick(ext, min_of(af + af_step, af_max), af);
                ep = pick(ext, l, ep);
            }
        } else {
            next = min_of(min_of(next, prev_low), before_low);
            if (l <= next) {
                sar = max_of(max_of(ep, prev_high), h);
                ep = l;
                af = af_start;
                is_short = true;
            } else {
                sar = next;
                const bool ext = h > ep;
                af = pick(ext, min_of(af + af_step, af_max), af);
                ep = pick(ext, h, ep);
            }
        }
        before_high = prev_high;
        before_low = prev_low;
        prev_high = h;
        prev_low = l;
        return sar;
    }

    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return step(c.high, c.low); }
    void reset() {
        prev_high = prev_low = before_high = before_low = sar = ep = NO_VALUE;
        af = af_start;
        seen = started = is_short = false;
    }
    bool is_ready() const { return started; }
    std::size_t warmup_period() const { return 2; }
};

}  // namespace brenzo::core
