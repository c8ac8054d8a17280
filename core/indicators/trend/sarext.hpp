// SAREXT: the parabolic SAR with separate long and short factors and a start value.
#pragma once
#include "core/indicators/trend/psar.hpp"

namespace brenzo::core {

struct SarExt {
    double start_value = 0.0;
    double offset_on_reverse = 0.0;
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
    double sar = NO_VALUE;
    double ep = NO_VALUE;
    double af = 0.02;
    bool seen = false;
    bool started = false;
    bool is_short = false;

    static Result<SarExt> create(double start_value, double offset, double il, double al, double ml, double is,
                                 double as, double ms) {
        if (!is_finite(start_value) || !is_finite(offset) || offset < 0.0)
            return CoreError::non_positive_multiplier();
        if (!positive_factor(il) || !positive_factor(al) || !positive_factor(ml))
            return CoreError::non_positive_multiplier();
        if (il > ml) return CoreError::invalid_period("acceleration init must be <= max");
        if (!positive_factor(is) || !positive_factor(as) || !positive_factor(ms))
            return CoreError::non_positive_multiplier();
        if (is > ms) return CoreError::invalid_period("acceleration init must be <= max");
        SarExt s;
        s.start_value = start_value;
        s.offset_on_reverse = offset;
        s.init_long = il;
        s.accel_long = al;
        s.max_long = ml;
        s.init_short = is;
        s.accel_short = as;
        s.max_short = ms;
        s.af = il;
        return s;
    }

    // Reversal levels: pushed away from the price by the offset fraction.
    void turn_short(double s) {
        sar = s + std::fabs(s) * offset_on_reverse;
        is_short = true;
        af = init_short;
    }
    void turn_long(double s) {
        sar = s - std::fabs(s) * offset_on_reverse;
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
            if (start_value == 0.0) {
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
            af = is_short ? init_short : init_long;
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
            return is_short ? -sar : sar;
        }
        double next = (ep - sar) * af + sar;
        if (is_short) {
            next = max_of(max_of(next, prev_high), before_high);
            if (h >= next) {
                turn_long(min_of(min_of(ep, prev_low), l));
                ep = h;
            } else {
                sar = next;
                const bool ext = l < ep;
                af = pick(ext, min_of(af + accel_short, max_short), af);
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
        return is_short ? -sar : sar;
    }

    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return step(c.high, c.low); }
    void reset() {
        prev_high = prev_low = before_high = before_low = sar = ep = NO_VALUE;
        af = init_long;
        seen = started = is_short = false;
    }
    bool is_ready() const { return started; }
    std::size_t warmup_period() const { return 2; }
};

}  // namespace brenzo::core
