// Elder safe zone: while long the stop sits `coeff` average down-penetrations
// (how far lows broke below the previous low) under the bar's low; while
// short, `coeff` average up-penetrations over the bar's high. The averages
// count only the bars that penetrated. The stop ratchets in the trade's
// favour and the side flips when the close crosses it.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/indicators/trailing_stop.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The last n penetrations (each >= 0) with a plain running sum and the count
// of the positive ones.
struct PenetrationWindow {
    Ring<double> values;
    double sum = 0.0;
    std::size_t positive = 0;
    std::size_t spoilt = 0;  // consecutive pushes that found the sum not finite

    PenetrationWindow() = default;
    explicit PenetrationWindow(std::size_t n) : values(n) {}

    void push(double p) {
        if (values.full()) {
            const double x = values.pop_front();
            sum = sum - x;
            if (x > 0.0) --positive;
        }
        // A sum that an overflowing entry made infinite (or NaN) cannot come
        // back by subtraction; once per lap of the window it is summed afresh,
        // so it is right again from the bar on which that entry has left.
        if (!is_finite(sum)) {
            if (++spoilt >= values.capacity()) {
                sum = exact();
                spoilt = 0;
            }
        } else {
            spoilt = 0;
        }
        values.push_back(p);
        sum = sum + p;
        if (p > 0.0) ++positive;
    }
    // Mean of the positive entries; 0.0 without any.
    double average() const { return positive == 0 ? 0.0 : sum / static_cast<double>(positive); }
    double exact() const {
        double s = -0.0;
        for (std::size_t i = 0; i < values.size(); ++i) s = s + values[i];
        return s;
    }
    void reset() {
        values.clear();
        sum = 0.0;
        positive = 0;
        spoilt = 0;
    }
};

struct ElderSafeZone {
    PreviousBar previous;
    std::optional<std::array<double, 2>> last;
    PenetrationWindow down;
    PenetrationWindow up;
    std::size_t period = 14;
    double coeff = 2.0;
    HeldSide side;

    static Result<ElderSafeZone> create(std::size_t period, double coeff) {
        if (Status e = check_period(period)) return *e;
        if (Status e = check_multiplier(coeff)) return *e;
        ElderSafeZone s;
        s.down = PenetrationWindow(period);
        s.up = PenetrationWindow(period);
        s.period = period;
        s.coeff = coeff;
        return s;
    }
    // (value, direction).
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const double h = c.high, l = c.low;
        PreviousBar p;
        if (!previous.exchange(h, l, p)) return std::nullopt;
        const double dp = p.low - l;
        const double upp = h - p.high;
        down.push(dp > 0.0 ? dp : 0.0);  // a NaN difference counts as 0
        up.push(upp > 0.0 ? upp : 0.0);
        if (!down.values.full()) return std::nullopt;
        const double long_candidate = l - down.average() * coeff;
        const double short_candidate = h + up.average() * coeff;
        if (!side.started()) side.start(1.0, long_candidate);
        else if (side.direction > 0.0) side.trail_long(long_candidate, c.close, short_candidate);
        else side.trail_short(short_candidate, c.close, long_candidate);
        last = side.answer();
        return last;
    }
    void reset() {
        previous.reset();
        last.reset();
        down.reset();
        up.reset();
        side.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period + 1; }
    std::tuple<std::size_t, double> params() const { return {period, coeff}; }
};

}  // namespace brenzo::core
