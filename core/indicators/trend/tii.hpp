// Trend intensity index: upward deviations from the simple mean as a share of
// all deviation magnitudes over the last dev_period bars. Plain running sums,
// rebuilt as the windowed sums are (SumCheck), so a spike that has left the
// window counts no more; the window counts its upward and downward deviations, so a side without
// any sums to exactly zero whatever rounding the running sum has kept, and a
// mean over equal values is the value itself (a deviation of exactly zero).
#pragma once
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Tii {
    std::optional<double> last;
    Ring<double> devs;
    LevelMean mean;
    std::size_t sma_period = 60;
    std::size_t dev_period = 30;
    double sum_up = 0.0;
    double sum_down = 0.0;
    std::size_t ups = 0;    // positive deviations in the window
    std::size_t downs = 0;  // negative ones
    SumCheck check;

    static Result<Tii> create(std::size_t sma_period, std::size_t dev_period) {
        if (Status e = check_periods(sma_period, dev_period)) return *e;
        if (sma_period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        // The warm-up sma_period + dev_period - 1 must be representable.
        if (dev_period > std::numeric_limits<std::size_t>::max() - sma_period + 1)
            return CoreError::invalid_period("dev_period is too large for the warm-up length");
        if (Status e = check_window_limits(dev_period)) return *e;
        Tii t;
        t.devs = Ring<double>(dev_period);
        t.mean = LevelMean(sma_period);
        t.sma_period = sma_period;
        t.dev_period = dev_period;
        t.check = SumCheck(dev_period);
        return t;
    }
    [[gnu::always_inline]] std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        auto m = mean.step(x);
        if (!m) return std::nullopt;
        if (devs.full()) {
            const double e = devs.pop_front();
            if (e > 0.0) {
                sum_up = sum_up - e;
                --ups;
            } else if (e < 0.0) {
                sum_down = e + sum_down;
                --downs;
            }
        }
        const double d = x - *m;
        devs.push_back(d);
        if (d > 0.0) {
            sum_up = d + sum_up;
            ++ups;
        } else if (d < 0.0) {
            sum_down = sum_down - d;
            ++downs;
        }
        if (check.due()) [[unlikely]]
            rebuild();
        if (!devs.full()) return std::nullopt;
        const double up = ups != 0 ? sum_up : 0.0;
        const double down = downs != 0 ? sum_down : 0.0;
        const double total = down + up;
        double r;
        if (total <= 0.0) {
            r = 50.0;
        } else if (downs == 0) {
            r = 100.0;  // (up * 100) / up may round below 100
        } else {
            r = (up * 100.0) / total;
            if (r < 0.0) r = 0.0;
            if (r > 100.0) r = 100.0;
        }
        last = r;
        return last;
    }
    // Each side's sum against the window's deviations of that side.
    [[gnu::cold, gnu::noinline]] void rebuild() {
        const std::size_t k = devs.size();
        sum_up = checked_sum(sum_up, k, [&](std::size_t i) { return devs[i] > 0.0 ? devs[i] : 0.0; });
        sum_down = checked_sum(sum_down, k, [&](std::size_t i) { return devs[i] < 0.0 ? -devs[i] : 0.0; });
    }
    void reset() {
        last.reset();
        check.reset();
        devs.clear();
        mean.reset();
        sum_up = sum_down = 0.0;
        ups = downs = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return sma_period + dev_period - 1; }
    std::array<std::size_t, 2> periods() const { return {sma_period, dev_period}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
