// The running mean for a class that compares a value with its window's mean,
// as LevelMean (a window of equal values answers that value, a value within
// 2^-36 of its mean is compared with the window re-summed), with two rules
// more:
// - A window of at least 3 values that holds at most two of them (a price
//   bouncing between two ticks) answers TwoValueMean's mean of their counts:
//   the same bits whatever the running sum has kept of the motion before,
//   where a residue of a few units in the last place of the sum moves the
//   mean by a share of the spread.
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
    TwoValueMean mean;          // the running mean and the counts of a window of two values
    std::size_t two_steps = 0;  // steps in a row whose window held two values at most (0 after any other)
    double count = 1.0;         // the period as a double, the divisor of the mean

    TwoValueLevelMean() = default;
    // The caller has validated n, as for RunningMean.
    explicit TwoValueLevelMean(std::size_t n) : mean(n), count(static_cast<double>(n)) {}

    // The ordinary value (a third one after a short run of equal values) in
    // one branch: the window then holds neither equal values nor two.
    [[gnu::always_inline]] inline std::optional<double> step(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (!moves(x)) [[unlikely]]
            return full_step(x);
        return moved_step(x);
    }
    // Whether a finite x is such an ordinary value; where it is, moved_step(x)
    // is its step (which leaves two_steps 0), else full_step(x).
    [[gnu::always_inline]] bool moves(double x) {
        RunningMean& a = mean.mean;
        return mean.pair.two.moved(x, a.equal, a.period);
    }
    [[gnu::always_inline]] inline std::optional<double> moved_step(double x) {
        double m;
        if (!moved_step(x, m)) return std::nullopt;
        return m;
    }
    // The same, the mean put in m: false while the window is not full.
    [[gnu::always_inline]] inline bool moved_step(double x, double& m) {
        RunningMean& a = mean.mean;
        a.equal.last = x;
        a.equal.run = 1;
        const bool was_full = a.filled == a.period;
        a.advance(x, a.head, a.filled, a.sum, a.since_reseed);
        if (!was_full && a.filled != a.period) return false;
        two_steps = 0;
        m = a.sum / count;
        if (std::fabs(x - m) <= 0x1p-36 * (std::fabs(x) + std::fabs(m))) [[unlikely]]
            m = near(x, m);
        return true;
    }
    // The step of a finite x with every rule.
    [[gnu::noinline]] std::optional<double> full_step(double x) {
        RunningMean& a = mean.mean;
        const std::size_t n = a.period;
        const bool two = mean.pair.value(x, a.equal, n);
        const double old = a.ring[a.head];  // the value leaving a full window
        a.equal.take(x);
        a.advance(x, a.head, a.filled, a.sum, a.since_reseed);
        if (a.filled != n) return std::nullopt;
        if (two) return counted(x, old);
        two_steps = 0;
        const double m = a.equal.level_at(n) ? x : a.sum / static_cast<double>(n);
        if (std::fabs(x - m) <= 0x1p-36 * (std::fabs(x) + std::fabs(m))) [[unlikely]]
            return near(x, m);
        return m;
    }
    // full_step() of a finite x that does not move(), in line where the
    // window is full, holds at most two values after x (of n >= 3) and
    // neither a spike leaves its sum nor its reseed is due: the counted mean
    // in m, as counted() has it. False, changing nothing, for any other x
    // (full_step() is then due). The running fields (head h, sum, since,
    // the run of equal values e and the pair's run) are the caller's: the
    // mean's own, or a batch's locals for them.
    [[gnu::always_inline]] bool counted_step(double x, std::size_t& h, std::size_t f, double& sum,
                                             std::size_t& since, LevelRun& e, TwoValueRun& two, double& m) {
        RunningMean& a = mean.mean;
        const std::size_t n = a.period;
        if (n < 3 || f != n) return false;
        // TwoValueSum::value() past its moved() test.
        const bool same = x == e.last, kept = same || x == two.other;
        const std::size_t from = kept ? two.run : e.run;
        const std::size_t run = from + static_cast<std::size_t>(from <= n);
        if (run < n) return false;
        const double old = a.ring[h];
        const double s = x + (sum - old);
        // spike_left(old, s) only where s < |old| * SPIKE_SHARE.
        if (s < std::fabs(old) * SPIKE_SHARE) [[unlikely]]
            if (spike_left(old, s)) return false;
        if (since + 1 >= RESEED_LAPS * n) return false;
        TwoValueSum& p = mean.pair;
        const std::size_t before = two.run < n ? SIZE_MAX : same ? p.newest : kept ? n - p.newest : 0;
        two.other = same ? two.other : e.last;
        two.run = run;
        p.before = before;
        e.run = same ? e.run + 1 : 1;
        e.last = x;
        a.ring[h] = x;
        h = h + 1 == n ? 0 : h + 1;
        sum = s;
        ++since;
        two_steps = before == SIZE_MAX ? 1 : two_steps + (two_steps != SIZE_MAX);
        std::size_t newest;
        if (before == SIZE_MAX) {
            // The window is the pair's run (or n - 1 equal values and x):
            // x's run of k equal values at its end, the other value before
            // it, and x's count counted on the values before that one.
            const std::size_t k = e.run;
            newest = k < n ? k : n;
            std::size_t j = h;  // the oldest value
            for (std::size_t i = k + 1; i < n; ++i) {
                newest += a.ring[j] == x;
                j = j + 1 == n ? 0 : j + 1;
            }
        } else {
            newest = before + 1 - static_cast<std::size_t>(old == x);
        }
        p.newest = newest;
        if (e.level_at(n)) {
            m = x;
        } else {
            // counted_sum(x, n) / n (the counts below 2^63, as the window's
            // length). Once or twice x is exact (below 2^1023), and the
            // fused sum is then the plain one.
            const auto as_double = [](std::size_t c) { return static_cast<double>(static_cast<std::int64_t>(c)); };
            const double rest = as_double(n - newest) * two.other;
            const double c = newest == 1                                ? x + rest
                             : newest == 2 && std::fabs(x) < 0x1p1023 ? (x + x) + rest
                                                                      : std::fma(as_double(newest), x, rest);
            m = c / count;
        }
        return true;
    }
    // The window holds at most two values and has just taken x (`old` has
    // left it): TwoValueMean's counted mean.
    [[gnu::noinline]] double counted(double x, double old) {
        two_steps = mean.pair.before == SIZE_MAX ? 1 : two_steps + (two_steps != SIZE_MAX);
        return mean.two_value(x, old);
    }
    // A mean within the rounding of the value: the window re-summed, unless
    // it is one value or equal values, whose mean is exact already; x itself
    // where the two tie within the re-sum's rounding.
    [[gnu::noinline]] double near(double x, double m) const {
        const RunningMean& a = mean.mean;
        const std::size_t n = a.period;
        if (n == 1 || a.equal.level_at(n)) return m;
        double s = -0.0, top = 0.0;
        for (std::size_t i = 0, h = a.head; i < n; ++i) {
            const double v = a.ring[h];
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
        RunningMean& a = mean.mean;
        const std::size_t period = a.period;
        const double pd = static_cast<double>(period);
        std::size_t h = a.head, f = a.filled, since = a.since_reseed;
        double s = a.sum;
        LevelRun e = a.equal;
        TwoValueSum p = mean.pair;
        auto store = [&] {
            a.head = h;
            a.filled = f;
            a.since_reseed = since;
            a.sum = s;
            a.equal = e;
            mean.pair = p;
        };
        for (std::size_t j = 0; j < n; ++j) {
            const double v = x[j];
            if (!is_finite(v)) [[unlikely]] {
                skip(j);
                continue;
            }
            if (!p.two.moved(v, e, period)) [[unlikely]] {
                store();
                const std::optional<double> m = full_step(v);
                h = a.head, f = a.filled, since = a.since_reseed, s = a.sum, e = a.equal, p = mean.pair;
                if (m) on_row(j, *m);
                else skip(j);
                continue;
            }
            e.last = v;
            e.run = 1;
            a.advance(v, h, f, s, since);
            if (f != period) {
                skip(j);
                continue;
            }
            two_steps = 0;
            double m = s / pd;
            if (std::fabs(v - m) <= 0x1p-36 * (std::fabs(v) + std::fabs(m))) [[unlikely]] {
                store();
                m = near(v, m);
            }
            on_row(j, m);
        }
        store();
    }
    bool ready() const { return mean.ready(); }
    std::size_t period() const { return mean.period(); }
    void reset() {
        mean.reset();
        two_steps = 0;
    }
};

}  // namespace brenzo::core
