// The running simple mean: the state of SMA, embedded by many indicators.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The equal accepted values in a row ending with the newest: a window of n
// equal values has that value as its mean exactly, where the rounded running
// sum (carrying what earlier values left in it) may miss it by a hair, or
// leave a trace of them in a window of zeros.
struct LevelRun {
    double last = 0.0;
    std::size_t run = 0;

    // Counts x (finite); answers the run ending with it.
    [[gnu::always_inline]] std::size_t take(double x) {
        run = x == last ? run + 1 : 1;
        last = x;
        return run;
    }
    // The level for an average of the newest n values: their value where
    // they are all equal, else the average's own. A window of one is its
    // value already, up to the sign of a zero, which stays the sum's.
    bool level_at(std::size_t n) const { return n > 1 && run >= n; }
    double level(double mean, std::size_t n) const { return level_at(n) ? last : mean; }
    void reset() { *this = LevelRun{}; }
};

// The running simple mean over the last n accepted values, with an exact
// oldest-first re-sum every 16 * n accepted values. A window of equal values
// answers that value (the sum is left as it is, so the values after it are
// those of the plain running sum).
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

    // Inline: the step sits on every update and row loop that embeds it.
    std::optional<double> step(double x) {
        if (!is_finite(x)) return std::nullopt;
        equal.take(x);
        advance(x, head, filled, sum, since_reseed);
        if (filled == period) return equal.level_at(period) ? x : sum / static_cast<double>(period);
        return std::nullopt;
    }
    // The step answering the rounded sum's quotient on an equal window too:
    // for a chain whose later values are built on this mean's (the class
    // then tells an equal window of its own input).
    std::optional<double> sum_step(double x) {
        if (!is_finite(x)) return std::nullopt;
        equal.take(x);
        advance(x, head, filled, sum, since_reseed);
        if (filled == period) return sum / static_cast<double>(period);
        return std::nullopt;
    }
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
            if (!is_finite(v)) [[unlikely]] {
                skip(j);
                continue;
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
    // The same with the oldest value at ring[h].
    double resum_at(std::size_t h) const;

    // One accepted value: the window, its sum and the reseed count move on,
    // in the fields or in the caller's locals for them.
    [[gnu::always_inline]] inline void advance(double v, std::size_t& h, std::size_t& f, double& s,
                                               std::size_t& since) {
        if (f == period) {
            const double old = ring[h];
            ring[h] = v;
            s = v + (s - old);
        } else {
            ring[h] = v;
            s = v + s;
            ++f;
        }
        if (++h == period) h = 0;
        if (++since >= RESEED_LAPS * period) [[unlikely]] {
            s = resum_at(h);
            since = 0;
        }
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
