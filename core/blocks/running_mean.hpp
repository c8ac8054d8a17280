// The running simple mean: the state of SMA, embedded by many indicators.
// Its run of equal values (LevelRun) sits in core/numeric.hpp, where
// SeriesWatch is built on it.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The running simple mean over the last n accepted values, with an exact
// oldest-first re-sum every 16 * n accepted values, and at once where a
// spike leaves the window (spike_left, core/blocks/spike.hpp). A window of
// equal values answers that value (the sum is left as it is, so the values
// after it are those of the plain running sum).
struct RunningMean {
    std::vector<double> ring;
    std::size_t period = 1;
    std::size_t head = 0;
    std::size_t filled = 0;
    double sum = 0.0;
    std::size_t since_reseed = 0;
    LevelRun equal;

    RunningMean() = default;
    // The caller has validated n (1 <= n; MAX_PERIOD where it applies).
    explicit RunningMean(std::size_t n) : ring(n, 0.0), period(n) {}

    // Inline: the step sits on every update and row loop that embeds it. A
    // value unlike the one before (the common one) ends no equal window, and
    // goes by the plain running sum.
    std::optional<double> step(double x) {
        if (!below_burst(x)) [[unlikely]] {
            if (!is_finite(x)) return std::nullopt;
            arm_burst(x);
        }
        if (x == equal.last) [[unlikely]]
            return repeat_step(x);
        equal.last = x;
        equal.run = 1;
        return plain_step(x);
    }
    // The step answering the rounded sum's quotient on an equal window too:
    // for a chain whose later values are built on this mean's (the class
    // then tells an equal window of its own input).
    std::optional<double> sum_step(double x) {
        if (!below_burst(x)) [[unlikely]] {
            if (!is_finite(x)) return std::nullopt;
            arm_burst(x);
        }
        equal.take(x);
        return plain_step(x);
    }
    // Before the step of a finite x at or above BURST_BOUND (the window at
    // h, f, s and since, in the fields or a caller's locals): the reseed
    // count to step from, which where x takes the sum past the largest
    // double is the one that sums the window again on the step x leaves
    // it. The whole-column roads leave every row with a sum not finite to
    // the steps.
    [[gnu::cold, gnu::noinline]] std::size_t burst_since(double x, std::size_t h, std::size_t f, double s,
                                                         std::size_t since) const {
        const double next = f == period ? x + (s - ring[h]) : x + s;
        return is_finite(next) ? since : BURST_RESEED * period - 1;
    }
    [[gnu::cold, gnu::noinline]] void arm_burst(double x) {
        since_reseed = burst_since(x, head, filled, sum, since_reseed);
    }
    // The reseed count, in laps, from which the reseed falls on the step the
    // value just taken leaves.
    static constexpr std::size_t BURST_RESEED = RESEED_LAPS - 1;
    // The sum's step and its quotient, the run of equal values left as it
    // is: for a finite x where the run is kept apart or not read.
    [[gnu::always_inline]] inline std::optional<double> plain_step(double x) {
        if (filled == period) [[likely]] {
            advance_full(x);
            return sum / divisor();
        }
        fill(x);
        if (filled == period) return sum / divisor();
        return std::nullopt;
    }
    // The window's length as the sums' divisor (period < 2^63: it has a ring).
    double divisor() const { return static_cast<double>(static_cast<std::int64_t>(period)); }
    // step() over x[0 .. n) with the fields held in locals (a loop of step()
    // calls keeps them in memory): on_row(j, mean) for every accepted value
    // once the window is full, skip(j) for every other row. Same values and
    // end state as the steps.
    template <class OnRow, class Skip>
    [[gnu::always_inline]] inline void steps(const double* x, std::size_t n, OnRow&& on_row, Skip&& skip) {
        const double pd = static_cast<double>(period);
        std::size_t h = head, f = filled, since = since_reseed;
        double s = sum;
        LevelRun e = equal;
        const std::size_t level_from = period > 1 ? period : SIZE_MAX;
        for (std::size_t j = 0; j < n; ++j) {
            const double v = x[j];
            if (!below_burst(v)) [[unlikely]] {
                if (!is_finite(v)) {
                    skip(j);
                    continue;
                }
                since = burst_since(v, h, f, s, since);
            }
            const std::size_t r = e.take(v);
            advance(v, h, f, s, since);
            if (f == period) on_row(j, r >= level_from ? v : s / pd);
            else skip(j);
        }
        head = h;
        filled = f;
        since_reseed = since;
        sum = s;
        equal = e;
    }
    bool ready() const { return filled == period; }
    bool fresh() const { return filled == 0 && since_reseed == 0; }
    std::optional<double> value() const {
        return ready() ? std::optional<double>(equal.level(sum / static_cast<double>(period), period)) : std::nullopt;
    }
    void reset() {
        head = 0;
        filled = 0;
        sum = 0.0;
        since_reseed = 0;
        equal.reset();
    }
    // Exact re-sum of the ring, oldest first, from -0.0.
    double resum() const { return resum_at(head); }
    // The re-sum after a spike has left (the oldest value at ring[h]); a
    // window of one holds no rest that could have drifted, and keeps s.
    [[gnu::cold, gnu::noinline]] double spike_resum(std::size_t h, double s) const {
        return period == 1 ? s : resum_at(h);
    }
    // The same with the oldest value at ring[h].
    double resum_at(std::size_t h) const;

    // The step of a finite x equal to the value before it.
    [[gnu::noinline]] std::optional<double> repeat_step(double x) {
        ++equal.run;
        equal.last = x;
        const std::optional<double> m = plain_step(x);
        if (m && equal.level_at(period)) return x;
        return m;
    }
    // advance() on a full window, in the fields.
    [[gnu::always_inline]] inline void advance_full(double v) {
        double* const slot = ring.data() + head;
        const double old = *slot;
        *slot = v;
        const double s = v + (sum - old);
        const bool spike = spike_left_finite(old, s);
        std::size_t h = head + 1;
        if (h == period) h = 0;
        head = h;
        sum = s;
        if (spike) [[unlikely]]
            sum = spike_resum(h, s);
        if (++since_reseed >= RESEED_LAPS * period) [[unlikely]] {
            sum = resum_at(h);
            since_reseed = 0;
        }
    }
    // advance() on a window not yet full, in the fields.
    [[gnu::noinline]] void fill(double v) { advance(v, head, filled, sum, since_reseed); }

    // One accepted value: the window, its sum and the reseed count move on,
    // in the fields or in the caller's locals for them.
    [[gnu::always_inline]] inline void advance(double v, std::size_t& h, std::size_t& f, double& s,
                                               std::size_t& since) {
        bool spike = false;
        if (f == period) {
            const double old = ring[h];
            ring[h] = v;
            s = v + (s - old);
            spike = spike_left_finite(old, s);
        } else {
            ring[h] = v;
            s = v + s;
            ++f;
        }
        if (++h == period) h = 0;
        if (spike) [[unlikely]]
            s = spike_resum(h, s);
        if (++since >= RESEED_LAPS * period) [[unlikely]] {
            s = resum_at(h);
            since = 0;
        }
    }
};

// The sum of a window of n >= 3 values that holds only two distinct values
// (a quote bouncing between two prices), counted: the newest value times its
// count plus the other value times the rest, one rounding after the product
// of the rest. A running sum after motion carries a residue of the order of
// a tick at prices near 5,000; the counted sum is the window's own, the same
// after any history. Fed before the window's watch (a SeriesWatch or
// LevelRun) moves on; where value() answers true, sum() is due once the
// window has taken x, to keep the count.
struct TwoValueSum {
    TwoValueRun two;
    std::size_t newest = 0;  // the window's values equal to its newest, while it holds two values at most
    std::size_t before = 0;  // x's count in the window before x, or SIZE_MAX where that one was not counted

    [[gnu::always_inline]] bool value(double x, const LevelRun& w, std::size_t n) {
        if (two.moved(x, w, n)) [[likely]]
            return false;
        const bool counted = two.run >= n;
        const double last = w.last, other = two.other;
        two.value(x, w, n);
        if (two.run < n || n < 3) [[likely]]
            return false;
        before = !counted ? SIZE_MAX : x == last ? newest : x == other ? n - newest : 0;
        return true;
    }
    // The window's sum once it holds x (and `old` has left it where it was
    // full); count() counts x in the window, where the count cannot carry on.
    template <class Count>
    double sum(double x, double old, std::size_t n, Count&& count) {
        newest = before == SIZE_MAX ? count() : before + 1 - static_cast<std::size_t>(old == x);
        return counted_sum(x, n);
    }
    // The same for the window as the last sum() left it, its newest value x.
    double counted_sum(double x, std::size_t n) const {
        return std::fma(static_cast<double>(newest), x, static_cast<double>(n - newest) * two.other);
    }
    bool holds_two(std::size_t n) const { return two.run >= n && n >= 3; }
    void reset() { *this = TwoValueSum{}; }
};

// The running mean for a class that answers a small difference of means (the
// awesome oscillator's, a few ticks at a price of thousands): a window of two
// values answers its counted sum over n, as a fresh mean does; other windows
// answer as RunningMean's step does.
struct TwoValueMean {
    RunningMean mean;
    TwoValueSum pair;

    TwoValueMean() = default;
    // The caller has validated n, as for RunningMean.
    explicit TwoValueMean(std::size_t n) : mean(n) {}

    // The ordinary value (a third one after a short run of equal values) in
    // one branch: the window then holds neither equal values nor two.
    [[gnu::always_inline]] inline std::optional<double> step(double x) {
        if (!is_finite(x)) return std::nullopt;
        RunningMean& m = mean;
        if (!pair.two.moved(x, m.equal, m.period)) [[unlikely]]
            return full_step(x);
        return moved_step(x);
    }
    // The rest of the step of an x that pair.two.moved() has taken: x is
    // its run's first value.
    [[gnu::always_inline]] inline std::optional<double> moved_step(double x) {
        RunningMean& m = mean;
        m.equal.last = x;
        m.equal.run = 1;
        m.advance(x, m.head, m.filled, m.sum, m.since_reseed);
        if (m.filled != m.period) return std::nullopt;
        return m.sum / static_cast<double>(m.period);
    }
    // The step of a finite x with every rule.
    [[gnu::noinline]] std::optional<double> full_step(double x) {
        RunningMean& m = mean;
        const std::size_t n = m.period;
        const bool two = pair.value(x, m.equal, n);
        const double old = m.ring[m.head];  // the value leaving a full window
        m.equal.take(x);
        m.advance(x, m.head, m.filled, m.sum, m.since_reseed);
        if (m.filled != n) return std::nullopt;
        if (two) return two_value(x, old);
        return m.equal.level_at(n) ? x : m.sum / static_cast<double>(n);
    }
    // The answer of a window of two values at most, which has just taken x.
    [[gnu::noinline]] double two_value(double x, double old) {
        const std::size_t n = mean.period;
        const double s = pair.sum(x, old, n, [&] {
            std::size_t c = 0;
            for (double v : mean.ring) c += v == x;
            return c;
        });
        return mean.equal.level_at(n) ? x : s / static_cast<double>(n);
    }
    std::optional<double> value() const {
        const std::size_t n = mean.period;
        if (mean.ready() && pair.holds_two(n) && !mean.equal.level_at(n))
            return pair.counted_sum(mean.equal.last, n) / static_cast<double>(n);
        return mean.value();
    }
    bool ready() const { return mean.ready(); }
    std::size_t period() const { return mean.period; }
    void reset() {
        mean.reset();
        pair.reset();
    }
};

// The running mean for a class that compares a value with its window's mean:
// a window of equal values has that value as its mean (the step answers it,
// as RunningMean's does). A value within the running sum's rounding of the
// mean (2^-36 of the two: the sum's residue of up to 16 laps stays far below
// it) is compared with the window re-summed, as a fresh mean has it: the side
// it falls on, or none, is the data's, not the residue's.
struct LevelMean {
    RunningMean mean;

    LevelMean() = default;
    // The caller has validated n, as for RunningMean.
    explicit LevelMean(std::size_t n) : mean(n) {}

    [[gnu::always_inline]] inline std::optional<double> step(double x) {
        const std::optional<double> m = mean.step(x);
        if (!m) return m;
        if (std::fabs(x - *m) <= 0x1p-36 * (std::fabs(x) + std::fabs(*m))) [[unlikely]]
            return near(*m);
        return *m;
    }
    // A mean within the rounding of the value: the window re-summed, unless
    // it is one value or equal values, whose mean is exact already.
    [[gnu::noinline]] double near(double m) const {
        if (mean.period == 1 || mean.equal.level_at(mean.period)) return m;
        return (mean.resum() + 0.0) / static_cast<double>(mean.period);
    }
    bool ready() const { return mean.ready(); }
    std::size_t period() const { return mean.period; }
    void reset() { mean.reset(); }
};

}  // namespace brenzo::core
