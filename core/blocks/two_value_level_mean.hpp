// The running mean for a class that compares a value with its window's mean,
// as LevelMean (a window of equal values answers that value, a value within
// 2^-36 of its mean is compared with the window re-summed), with two rules
// more:
// - A window of at least 3 values that holds at most two of them (a price
//   bouncing between two ticks) answers the mean of the two by their counts,
//   lower + (upper - lower) * (uppers / n) fused: the same bits whatever the
//   running sum has kept of the motion before, where a residue of a few units
//   in the last place of the sum moves the mean by a share of the spread.
// - A value within the rounding bound of the re-summed mean (mean_tie of
//   the window's largest magnitude) is its mean: prices on a decimal grid
//   whose mean is one of them as decimals tie, as they do in whole ticks.
// The running sum goes on beneath both rules, so the mean after them is the
// plain one again.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/decimal_ties.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct TwoValueLevelMean {
    RunningMean mean;
    TwoValueRun two;                  // fed from the mean's run of equal values
    std::size_t two_from = SIZE_MAX;  // the window length where it is 3 or more
    double lower = 0.0, upper = 0.0;  // the values of a window that holds two
    std::size_t uppers = 0;           // its entries equal to upper
    std::size_t two_steps = 0;        // steps in a row that answered by the counts

    TwoValueLevelMean() = default;
    // The caller has validated n, as for RunningMean.
    explicit TwoValueLevelMean(std::size_t n) : mean(n), two_from(n >= 3 ? n : SIZE_MAX) {}

    [[gnu::always_inline]] inline std::optional<double> step(double x) {
        if (!is_finite(x)) return std::nullopt;
        two.value(x, SeriesWatch{mean.equal.last, mean.equal.run}, mean.period);
        if (two.run >= two_from) [[unlikely]]
            return by_counts(x);
        // RunningMean's step, inline.
        mean.equal.take(x);
        mean.advance(x, mean.head, mean.filled, mean.sum, mean.since_reseed);
        if (mean.filled != mean.period) return std::nullopt;
        const double m = mean.equal.level_at(mean.period) ? x : mean.sum / static_cast<double>(mean.period);
        if (std::fabs(x - m) <= 0x1p-36 * (std::fabs(x) + std::fabs(m))) [[unlikely]]
            return near(x, m);
        return m;
    }
    // The window holds at most two values (it is full: the run counts
    // accepted values). Their counts are found again where the run has just
    // reached the window or x is a third value; else they move with the
    // value that enters and the one that leaves.
    [[gnu::noinline]] double by_counts(double x) {
        const std::size_t n = mean.period;
        const double old = mean.ring[mean.head];
        mean.step(x);
        if (two.run == n || (x != lower && x != upper)) {
            if (two.run == n) two_steps = 0;
            lower = upper = x;
            for (std::size_t i = 0; i < n; ++i) {
                const double v = mean.ring[i];
                lower = v < lower ? v : lower;
                upper = v > upper ? v : upper;
            }
            uppers = 0;
            for (std::size_t i = 0; i < n; ++i) uppers += mean.ring[i] == upper;
        } else {
            uppers = uppers + (x == upper) - (old == upper);
        }
        two_steps += two_steps != SIZE_MAX;
        if (uppers == 0) return lower;
        if (uppers == n) return upper;
        return std::fma(upper - lower, static_cast<double>(uppers) / static_cast<double>(n), lower);
    }
    // A mean within the rounding of the value: the window re-summed, unless
    // it is one value or equal values, whose mean is exact already; x itself
    // where the two tie within the re-sum's rounding.
    [[gnu::noinline]] double near(double x, double m) const {
        const std::size_t n = mean.period;
        if (n == 1 || mean.equal.level_at(n)) return m;
        double s = -0.0, top = 0.0;
        for (std::size_t i = 0, h = mean.head; i < n; ++i) {
            const double v = mean.ring[h];
            s = s + v;
            top = std::fabs(v) > top ? std::fabs(v) : top;
            if (++h == n) h = 0;
        }
        const double r = (s + 0.0) / static_cast<double>(n);
        return std::fabs(x - r) <= mean_tie(n, 0) * top ? x : r;
    }
    // step() over x[0 .. n) with the running fields in locals (written back
    // around the rare paths): on_row(j, mean) for every accepted value once
    // the window is full, skip(j) for every other row. Same values and end
    // state as the steps.
    template <class OnRow, class Skip>
    [[gnu::always_inline]] inline void steps(const double* x, std::size_t n, OnRow&& on_row, Skip&& skip) {
        RunningMean& a = mean;
        const std::size_t period = a.period;
        const double pd = static_cast<double>(period);
        std::size_t h = a.head, f = a.filled, since = a.since_reseed;
        double s = a.sum;
        LevelRun e = a.equal;
        TwoValueRun t = two;
        const std::size_t level_from = period > 1 ? period : SIZE_MAX;
        auto store = [&] {
            a.head = h;
            a.filled = f;
            a.since_reseed = since;
            a.sum = s;
            a.equal = e;
            two = t;
        };
        for (std::size_t j = 0; j < n; ++j) {
            const double v = x[j];
            if (!is_finite(v)) [[unlikely]] {
                skip(j);
                continue;
            }
            t.value(v, SeriesWatch{e.last, e.run}, period);
            if (t.run >= two_from) [[unlikely]] {
                store();
                const double m = by_counts(v);
                h = a.head, f = a.filled, since = a.since_reseed, s = a.sum, e = a.equal;
                on_row(j, m);
                continue;
            }
            const std::size_t r = e.take(v);
            a.advance(v, h, f, s, since);
            if (f != period) {
                skip(j);
                continue;
            }
            double m = r >= level_from ? v : s / pd;
            if (std::fabs(v - m) <= 0x1p-36 * (std::fabs(v) + std::fabs(m))) [[unlikely]] {
                store();
                m = near(v, m);
            }
            on_row(j, m);
        }
        store();
    }
    bool ready() const { return mean.ready(); }
    std::size_t period() const { return mean.period; }
    void reset() {
        mean.reset();
        two.reset();
        lower = upper = 0.0;
        uppers = 0;
        two_steps = 0;
    }
};

}  // namespace brenzo::core
