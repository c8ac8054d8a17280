// Demand index: buying against selling pressure. The bar's relative volume
// goes in full to the side the weighted price moved towards and damped by
// e^(|move| * price / average range) to the other; each pressure is smoothed
// by an exponential average (alpha 2 / (period + 1), seeded by its first
// input) and the index compares the two, within -100 ..= 100.
//
// The volume and range sums are plain running sums, with two exceptions
// decided by the window itself: a window whose entries are all zero sums to
// exactly zero (so a flat or volumeless stretch repeats the last value), and a
// sum spoilt by an overflowing bar is rebuilt once that bar has left.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/window_sum.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct DemandIndex {
    std::optional<Candle> prev;
    WindowSum volumes;
    WindowSum ranges;
    ExponentialAverage buying;
    ExponentialAverage selling;
    double last_value = 0.0;
    bool has_value = false;

    static Result<DemandIndex> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return DemandIndex{std::nullopt, WindowSum(period), WindowSum(period), pressure_average(period),
                           pressure_average(period)};
    }
    // Seeded by one input; smoothed with the alpha of `period`.
    static ExponentialAverage pressure_average(std::size_t period) {
        ExponentialAverage a(1);
        a.alpha = 2.0 / (static_cast<double>(period) + 1.0);
        a.one_minus_alpha = 1.0 - a.alpha;
        return a;
    }

    std::optional<double> update(const Candle& c) {
        push_sum(volumes, c.volume);
        const std::optional<Candle> p = prev;
        prev = c;
        if (!p) return std::nullopt;
        const double hi = c.high > p->high ? c.high : p->high;
        const double lo = c.low < p->low ? c.low : p->low;
        push_sum(ranges, hi - lo);
        if (!ranges.full()) return std::nullopt;
        const double n = static_cast<double>(period());
        const double avg_volume = volumes.sum / n;
        const double avg_range = ranges.sum / n;
        const double prev_wp = ((p->close + p->close) + (p->high + p->low)) * 0.25;
        const double wp = ((c.close + c.close) + (c.high + c.low)) * 0.25;
        has_value = true;
        if (prev_wp == 0.0 || wp == 0.0 || avg_volume == 0.0 || avg_range == 0.0) return last_value;
        const double move = (wp - prev_wp) / (wp < prev_wp ? wp : prev_wp);
        const double k = (wp * 3.0) / avg_range;
        double x = std::fabs(move) * k;
        if (!(x <= 88.0)) x = 88.0;
        const double damping = std::exp(x);
        const double rv = c.volume / avg_volume;
        const double damped = rv / damping;
        const double b = smooth(buying, move > 0.0 ? rv : damped);
        const double s = smooth(selling, move > 0.0 ? damped : rv);
        double index = 0.0;
        if (b > s)
            index = (1.0 - s / b) * 100.0;
        else if (s > b)
            index = (1.0 - b / s) * -100.0;
        last_value = index;
        return index;
    }
    void reset() {
        prev.reset();
        volumes.reset();
        ranges.reset();
        buying.reset();
        selling.reset();
        last_value = 0.0;
        has_value = false;
    }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return period() + 1; }
    std::size_t period() const { return volumes.period(); }

private:
    // Volumes and two-bar ranges are never negative.
    static void push_sum(WindowSum& w, double x) {
        w.push(x);
        w.settle_nonnegative();
    }
    // A pressure that is not finite leaves its average and stands for itself.
    static double smooth(ExponentialAverage& a, double pressure) {
        if (!is_finite(pressure)) return pressure;
        a.step(pressure);
        return a.value;
    }
};

}  // namespace brenzo::core
