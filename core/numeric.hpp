// Small numeric devices shared by many indicator families. Their operation
// order is part of their contract: update, batch and every user give the same
// bits. Each device is fed finite values only; callers test first.
#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/spike.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Running window sums are recomputed exactly every RESEED_LAPS laps.
inline constexpr std::size_t RESEED_LAPS = 16;

// Averages that decay together on steps that feed them nothing (Wilder or
// exponential averages of gains and losses, of a flow and its volume, of bar
// ranges; smoothers ringing down on a halt) keep the ratio they have in exact
// arithmetic, and the computed one stays within a few units in the last place
// while they are normal. Below this (2^-969, the smallest normal double times
// 2^53) the next such steps take them into the subnormal range, where their
// ratio loses its bits: such a step answers what the exact averages give (the
// value it had, where the answer is the ratio of two that shrink alike)
// instead of the quotient of what is left. (With a period of 1 an average is
// its newest input, so nothing decays.)
inline constexpr double FADE_FLOOR = 0x1p-969;

// The newest entries of a window in a row that are zero, after one more
// entry (zero or not), counted up to the window's length n: the window holds
// no nonzero entry once the run is as long as what it holds. Nothing is done
// when an entry leaves. Without branches: on a walk an entry such as a gain
// is zero about half the time.
inline std::size_t zero_run(std::size_t run, bool zero, std::size_t n) {
    return (run + (run < n)) & (std::size_t{0} - zero);
}

// The mean of n finite values summed to `sum`, where `level` is their value
// while they are all equal (NaN once one differs): a window of equal values
// has that value as its mean exactly, where the rounded sum's quotient may
// miss it. Zeros sum exactly; their mean keeps the sum's sign.
inline double level_mean(double sum, double level, std::size_t n) {
    return std::fabs(level) > 0.0 ? level : sum / static_cast<double>(n);
}

// The level of the k-th of the values of a seed (k counted from 0): the value
// while all are equal, NaN once one differs.
inline double next_seed_level(double level, double x, std::size_t k) { return k == 0 || x == level ? x : NO_VALUE; }

// One value x into a seed of n values kept as their sum (x added in front)
// and their level, `count` of them in before it: true once the n-th is in,
// their mean (level_mean) then in `mean`.
[[gnu::always_inline]] inline bool seed_value(double& sum, double& level, std::size_t& count, std::size_t n, double x,
                                              double& mean) {
    sum = x + sum;
    level = next_seed_level(level, x, count);
    ++count;
    if (count != n) return false;
    mean = level_mean(sum, level, n);
    return true;
}

// The level of x[0 .. n), n >= 1, as the seed steps have it.
inline double column_level(const double* x, std::size_t n) {
    double level = x[0];
    for (std::size_t i = 1; i < n; ++i) level = next_seed_level(level, x[i], i);
    return level;
}

// Exponential average: seeded with the mean of the first n inputs (summed from
// -0.0), then fma(alpha, x, (1 - alpha) * value). level_step answers equal
// inputs exactly: a seed of n equal values is that value (level_mean), and a
// step fed the value the average holds keeps it (alpha x + (1 - alpha) x is
// x, where the fused form may answer a neighbour). The classes whose column
// roads carry the same rule take level_step; step is the plain average.
struct ExponentialAverage {
    std::size_t period = 1;
    double alpha = 1.0;
    double one_minus_alpha = 0.0;
    double value = 0.0;
    double seed_sum = -0.0;
    std::size_t seed_count = 0;
    bool seeded = false;
    double seed_level = 0.0;  // the seed's inputs while all are equal, else NaN

    ExponentialAverage() = default;
    explicit ExponentialAverage(std::size_t n)
        : period(n), alpha(2.0 / (static_cast<double>(n) + 1.0)), one_minus_alpha(1.0 - alpha) {}

    std::optional<double> step(double x) {
        if (seeded) {
            value = std::fma(alpha, x, one_minus_alpha * value);
            return value;
        }
        seed_sum = x + seed_sum;
        ++seed_count;
        if (seed_count == period) {
            value = seed_sum / static_cast<double>(seed_count);
            seeded = true;
            return value;
        }
        return std::nullopt;
    }
    std::optional<double> level_step(double x) {
        if (seeded) {
            value = next(value, x);
            return value;
        }
        if (!seed_value(seed_sum, seed_level, seed_count, period, x, value)) return std::nullopt;
        seeded = true;
        return value;
    }
    // The seeded step from v by x: v itself where x is v. The test is a
    // branch that ordinary data never take, so the chain stays one product
    // and one fused multiply-add long.
    [[gnu::always_inline]] double next(double v, double x) const {
        if (x == v) [[unlikely]] return v;
        return std::fma(alpha, x, one_minus_alpha * v);
    }
    bool fresh() const { return !seeded && seed_count == 0; }
    std::optional<double> current() const { return seeded ? std::optional<double>(value) : std::nullopt; }
    void reset() {
        value = 0.0;
        seed_sum = -0.0;
        seed_count = 0;
        seeded = false;
        seed_level = 0.0;
    }
};

// The seeding shared by the Wilder averages: the mean of the first n values,
// summed from the user's start value (+0.0 or -0.0).
struct WilderSeed {
    std::size_t period = 1;
    double seed_start = 0.0;
    double seed_sum = 0.0;
    std::size_t seed_count = 0;
    double value = 0.0;
    bool seeded = false;
    double seed_level = 0.0;  // the seed's values while all are equal, else NaN

    WilderSeed() = default;
    WilderSeed(std::size_t n, double start) : period(n), seed_start(start), seed_sum(start) {}

    std::optional<double> seed(double x) {
        if (!seed_value(seed_sum, seed_level, seed_count, period, x, value)) return std::nullopt;
        seeded = true;
        return value;
    }
    bool fresh() const { return !seeded && seed_count == 0; }
    void reset() {
        seed_sum = seed_start;
        seed_count = 0;
        value = 0.0;
        seeded = false;
        seed_level = 0.0;
    }
};

// The Wilder steps below keep the value they hold when fed it: x + (n - 1) x
// over n is x, where the rounded forms may answer a neighbour. The test is a
// branch beside the chain, which ordinary data never take.

// Wilder average, reciprocal form: fma(value, n - 1, x) * (1/n).
struct WilderAverageReciprocal : WilderSeed {
    double n_minus_1 = 0.0;
    double recip = 1.0;

    WilderAverageReciprocal() = default;
    explicit WilderAverageReciprocal(std::size_t n, double seed_start_value = -0.0)
        : WilderSeed(n, seed_start_value), n_minus_1(static_cast<double>(n - 1)), recip(1.0 / static_cast<double>(n)) {}

    std::optional<double> step(double x) {
        if (!seeded) return seed(x);
        const double w = std::fma(value, n_minus_1, x) * recip;
        if (x != value) [[likely]] value = w;
        return value;
    }
};

// The plain Wilder step from v by x: (x + (n - 1) v) / n, v where x is v.
[[gnu::always_inline]] inline double wilder_plain_next(double v, double x, double n) {
    const double w = (x + (n + -1.0) * v) / n;
    if (x == v) [[unlikely]] return v;
    return w;
}

// Wilder average, plain form: (x + (n - 1) * value) / n with n formed per step.
struct WilderAveragePlain : WilderSeed {
    WilderAveragePlain() = default;
    explicit WilderAveragePlain(std::size_t n, double seed_start_value = 0.0) : WilderSeed(n, seed_start_value) {}

    std::optional<double> step(double x) {
        if (!seeded) return seed(x);
        value = wilder_plain_next(value, x, static_cast<double>(period));
        return value;
    }
};

// Division form of the Wilder step: fma(previous, n - 1, x) / n.
inline double wilder_division_step(double previous, double x, std::size_t period) {
    const double n = static_cast<double>(period);
    return std::fma(previous, n + -1.0, x) / n;
}

// Wilder sum (directional movement): seeded with the plain sum of n values from
// +0.0, then x + (value - value / n).
struct WilderSum {
    std::size_t period = 1;
    double seed_sum = 0.0;
    std::size_t seed_count = 0;
    double value = 0.0;
    bool seeded = false;

    WilderSum() = default;
    explicit WilderSum(std::size_t n) : period(n) {}

    std::optional<double> step(double x) {
        if (seeded) {
            value = x + (value - value / static_cast<double>(period));
            return value;
        }
        seed_sum = x + seed_sum;
        ++seed_count;
        if (seed_count == period) {
            value = seed_sum;
            seeded = true;
            return value;
        }
        return std::nullopt;
    }
    void reset() {
        seed_sum = 0.0;
        seed_count = 0;
        value = 0.0;
        seeded = false;
    }
};

// max that passes over a NaN operand (answers the other one).
inline double max_skip_nan(double p, double q) {
    if (std::isnan(q)) return p;
    if (std::isnan(p)) return q;
    return p > q ? p : q;
}

// True range of a bar; the caller stores the close as the next previous close.
inline double true_range(double high, double low, std::optional<double> prev_close) {
    const double a = high - low;
    if (!prev_close) return a;
    const double b = std::fabs(high - *prev_close);
    const double c = std::fabs(low - *prev_close);
    return max_skip_nan(max_skip_nan(a, b), c);
}

// Half the largest double: two magnitudes up to it add without overflow.
inline constexpr double HALF_MAX = 8.988465674311579e307;

// Overflow-safe mean of two floats.
inline double midpoint(double a, double b) {
    if (std::fabs(a) <= HALF_MAX && std::fabs(b) <= HALF_MAX) return (a + b) * 0.5;
    return a * 0.5 + b * 0.5;
}

// The typical price of a bar, ((high + low) + close) / 3.0 (a division, never
// a multiplication by a third). A one-price bar's is its price: three equal
// prices need not sum and divide back to it (0.1 gives 0.10000000000000002),
// nor sum without overflow near the largest double. The bar is valid (low <=
// close <= high), so high == low makes it one price.
[[gnu::always_inline]] inline double typical_price(double high, double low, double close) {
    const double tp = ((high + low) + close) / 3.0;
    return high == low ? close : tp;
}

// For column passes that write ((high + low) + close) / 3 alone (so that they
// vectorise) and take a block's one-price bars again where it has one: 1 where
// high - low is +0.0 (its bits 0, so bits - 1 has the top bit set), else 0;
// also 1 on a negative range, which such a pass redoes anyway. Integer
// arithmetic, so an OR of it over the rows vectorises too.
[[gnu::always_inline]] inline std::uint64_t one_price_flag(double high, double low) {
    return (std::bit_cast<std::uint64_t>(high - low) - 1) >> 63;
}

// The equal accepted values in a row ending with the newest: a window of n
// equal values has that value as its mean exactly, where the rounded running
// sum (carrying what earlier values left in it) may miss it by a hair, or
// leave a trace of them in a window of zeros.
struct LevelRun {
    double last = 0.0;    // the last accepted value
    std::size_t run = 0;  // equal values ending with it

    // Counts x (finite); answers the run ending with it.
    [[gnu::always_inline]] std::size_t take(double x) {
        run = x == last ? run + 1 : 1;
        last = x;
        return run;
    }
    // The same with the run held at n + 1 at most, for a watch over a window
    // of n values (run == n on the value that made the window flat). The
    // test of run != 0 changes no count (0 grows to 1 either way); written
    // so, the windows' steps compile an instruction shorter.
    [[gnu::always_inline]] void take(double x, std::size_t n) {
        run = (run != 0 && x == last) ? (run <= n ? run + 1 : run) : 1;
        last = x;
    }
    // The level for an average of the newest n values: their value where
    // they are all equal, else the average's own. A window of one is its
    // value already, up to the sign of a zero, which stays the sum's.
    bool level_at(std::size_t n) const { return n > 1 && run >= n; }
    double level(double mean, std::size_t n) const { return level_at(n) ? last : mean; }
    void reset() { *this = LevelRun{}; }
};

// Rounding guard of running sums that are kept around an anchor between
// exact rebuilds (the anchored moment, co-moment and regression windows).
//
// - A window whose values are all equal is anchored on that value, so its
//   sums are exactly zero (the mean of equal values need not round back to
//   the value). One that has just come to hold only two values (a bounce
//   between two prices) is recomputed around its mean at once: after motion
//   its spread is of the order of the residue the sums carry.
// - The residue such sums carry is of the order of eps times the largest sum
//   of squares they held since the last recompute. When the window's own
//   spread falls far below that (a flat window after a varying one, an
//   outlier that has left), the sums are recomputed from the window at once.
//   A recompute that leaves the spread as small (the window's mean itself is
//   that uncertain) idles the test until the next recompute, so it cannot
//   fire on every value.
// - A sum that has turned infinite or NaN is recomputed once the term that
//   broke it has left: period + 1 accepted values after it went bad, and
//   again every period + 1 values while it stays bad, as the CMO sums do.
// None of this touches the rebuild schedule: a history on which nothing
// fires keeps its bits, and one on which something fires rejoins them at the
// next scheduled rebuild.
//
// A SeriesWatch follows one series of a window (its sums s1 and s2 of
// deviations and of their squares): its run of equal values, held at n + 1
// (n: the one that made the window flat), and the floor of its spread; a
// SumGuard holds what the window's series share.
struct SeriesWatch : LevelRun {
    double floor = 0.0;  // n * tolerance * the largest s2 since the last recompute

    void value(double x, std::size_t n) { take(x, n); }
    void grown(double s2, double n_tolerance) {
        const double f = s2 * n_tolerance;
        floor = f > floor ? f : floor;
    }
    // n times the centred sum of squares has fallen below the floor, or a
    // sum is not finite (or the spread overflows): worth a closer look.
    bool suspect(double s1, double s2, double n) const {
        const double spread = s2 * n - s1 * s1;
        return !(spread >= floor && spread <= 1.7976931348623157e308);
    }
    bool flat(std::size_t m) const { return run >= m; }
    // After a recompute: the new floor, and whether the spread is lost anyway.
    bool recomputed(double s1, double s2, double n, double n_tolerance) {
        floor = s2 * n_tolerance;
        return s2 * n - s1 * s1 < floor;
    }
    void reset() { *this = SeriesWatch{}; }
};

// The run of values ending with the newest that take at most two distinct
// values (a quote bouncing between two prices; equal values count too), at
// most n + 1. A window of n such values after motion holds sums around an
// anchor far from it, whose residue is of the order of its spread: it is
// recomputed as a flat one is. Fed before the series' SeriesWatch moves on
// (it reads that watch's last value and run of equal values); a window of
// fewer than 3 values always holds at most two, and is not watched.
struct TwoValueRun {
    double other = 0.0;   // the value before the newest's run of equal values
    std::size_t run = 0;

    // Without branches. From a fresh state `other` holds a stand-in (0.0)
    // for the value before the first: a run of one value grows to two with
    // any next value, so it counts for nothing.
    // `w` is the series' SeriesWatch, or a LevelRun (its last value and run;
    // as that run is not capped, this one may then pass n + 1).
    [[gnu::always_inline]] void value(double x, const LevelRun& w, std::size_t n) {
        const bool same = x == w.last;
        const bool kept = same | (x == other);
        const std::size_t from = kept ? run : w.run;
        other = same ? other : w.last;
        run = from + static_cast<std::size_t>(from <= n);
    }
    // value() with one branch where x is a third value after a short run of
    // equal values (motion, the common case): true there, the run then below
    // n; false, changing nothing, where value() is due.
    [[gnu::always_inline]] bool moved(double x, const LevelRun& w, std::size_t n) {
        if (x == w.last || x == other || w.run + 2 > n) return false;
        other = w.last;
        run = w.run + 1;
        return true;
    }
    // value() and then w.value(): x fed to this run and to its series'
    // watch in one step, the compare with the watch's last value shared and
    // taken as a branch (the common row, a new value, writes the states
    // without the run of equal values' arithmetic).
    [[gnu::always_inline]] void step(double x, SeriesWatch& w, std::size_t n) {
        if (x != w.last) [[likely]] {
            const std::size_t from = x == other ? run : w.run;
            run = from + static_cast<std::size_t>(from <= n);
            other = w.last;
            w.run = 1;
            w.last = x;
        } else {
            run = run + static_cast<std::size_t>(run <= n);
            w.value(x, n);
        }
    }
    // The window of n values has just come to hold at most two of them.
    bool just_two(std::size_t n) const { return run == n && n >= 3; }
    // The run after the values x[0 .. m) from a fresh start (m > n: as the
    // values fed one by one leave it).
    [[gnu::always_inline]] void found(const double* x, std::size_t m, std::size_t n) {
        SeriesWatch w;
        *this = TwoValueRun{};
        for (std::size_t i = 0; i < m; ++i) {
            value(x[i], w, n);
            w.value(x[i], n);
        }
    }
    void reset() { *this = TwoValueRun{}; }
};

struct SumGuard {
    std::size_t bad_steps = 0;  // accepted values while a sum was not finite
    bool idle = false;          // the last recompute left a spread lost

    // The closer look at one accepted value: true when the window's sums are
    // to be recomputed now (non-finite sums whose term has left; a window
    // full and finite that has just gone flat or whose spread is lost).
    bool recompute_due(bool sums_finite, bool full, bool just_flat, bool spread_lost, std::size_t period) {
        if (!sums_finite) {
            if (++bad_steps <= period) return false;
            bad_steps = 0;
            return true;
        }
        bad_steps = 0;
        return full && (just_flat || (!idle && spread_lost));
    }
    void reset() { *this = SumGuard{}; }
};

// Tolerances of the spread test for windows read up to second powers, and up
// to fourth powers (whose residue grows with the square of the ratio): the
// relative residue of a spread that passes stays below eps / tolerance.
inline constexpr double SPREAD_TOLERANCE_SQUARES = 0x1p-26;
inline constexpr double SPREAD_TOLERANCE_FOURTH = 0x1p-13;

// True when both are finite: x - x is 0 for a finite x and NaN otherwise.
inline bool both_finite(double a, double b) { return (a - a) + (b - b) == 0.0; }

// Rolling power sums around an anchor K: s1 = sum (x - K), s2 = sum (x - K)^2
// and, with Powers = 4, s3 and s4. Rebuilt exactly from the window every n
// accepted values, which moves K to the window mean; guarded as above between
// rebuilds. Each power is formed from one difference d as d * d, (d * d) * d
// and (d * d) * (d * d).
template <int Powers>
struct AnchoredPowerSums {
    static_assert(Powers == 2 || Powers == 4);
    static constexpr double tolerance = Powers == 2 ? SPREAD_TOLERANCE_SQUARES : SPREAD_TOLERANCE_FOURTH;

    Ring<double> window;
    double anchor = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;  // kept only with Powers = 4
    double s4 = 0.0;
    std::size_t since_rebuild = 0;
    bool anchored = false;
    SeriesWatch watch;
    TwoValueRun two;
    SumGuard guard;
    // The two-value run at which the window has just come to hold two
    // values: n from n = 3 on, else 0, which no run is once a value came.
    std::size_t two_at = 0;
    double count = 1.0;  // the period as a double, and times the tolerance
    double count_tolerance = tolerance;

    AnchoredPowerSums() = default;
    explicit AnchoredPowerSums(std::size_t n)
        : window(n), two_at(n >= 3 ? n : 0), count(static_cast<double>(n)), count_tolerance(static_cast<double>(n) * tolerance) {}

    std::size_t period() const { return window.capacity(); }
    bool full() const { return window.full(); }

    // Feeds x; false (and nothing changed) when x is not finite. A value at
    // or above SQUARE_BURST_BOUND takes the slow road through the finiteness
    // test it replaces (see push_burst()).
    [[gnu::always_inline]] bool accept(double x) {
        if (!below_square_burst(x)) [[unlikely]] {
            if (!is_finite(x)) return false;
            push_burst(x);
            return true;
        }
        push(x);
        return true;
    }

    // push() of a value at or above SQUARE_BURST_BOUND (or not finite: a
    // difference of two finite inputs that overflowed), whose square after
    // an anchor may pass the largest double: its step is the first of the
    // guard's count of steps with sums not finite, whatever the sums (a
    // window of such values alone may be summed again around one of them),
    // so where it takes them past the largest double the count reaches the
    // period's end, and the window is summed again, on the step it leaves.
    [[gnu::cold, gnu::noinline]] void push_burst(double x) {
        guard.bad_steps = 0;
        push(x);
        guard.bad_steps = 1;
    }

    [[gnu::always_inline]] void push(double x) {
        const std::size_t n = window.capacity();
        const double nf = count;
        two.step(x, watch, n);
        if (window.full()) {
            const double d = window.replace_front(x) - anchor;
            const double d2 = d * d;
            s1 = s1 - d;
            s2 = s2 - d2;
            if constexpr (Powers == 4) {
                s3 = s3 - d2 * d;
                s4 = s4 - d2 * d2;
            }
        } else {
            window.push_back(x);
        }
        if (!anchored) {
            anchor = x;
            anchored = true;
        }
        const double d = x - anchor;
        const double d2 = d * d;
        s1 = d + s1;
        s2 = d2 + s2;
        if constexpr (Powers == 4) {
            s3 = d2 * d + s3;
            s4 = d2 * d2 + s4;
        }
        watch.grown(s2, count_tolerance);
        if (++since_rebuild >= n) {
            // A window of two rebuilds every other value: in line.
            if (Powers == 2 && n == 2)
                recentre_two();
            else
                recentre();
            since_rebuild = 0;
        }
        bool suspect = watch.suspect(s1, s2, nf) || watch.run == n || two.run == two_at;
        if constexpr (Powers == 4) suspect = suspect || !(s4 <= 1.7976931348623157e308);
        if (suspect) [[unlikely]]
            settle();
    }

    // Exact recomputation from the window around its mean (its value when
    // flat), restarting the rebuild schedule.
    void rebuild() {
        recentre();
        since_rebuild = 0;
    }

    // The same recomputation off the schedule.
    void recentre() {
        const std::size_t m = window.size();
        if constexpr (Powers == 2)
            if (m == 2) return recentre_two();
        if (m == 1 && one()) return;
        double mean = window.back();
        if (!watch.flat(m)) {
            double sum = 0.0;
            window.each([&](double v) { sum = sum + v; });
            mean = sum / static_cast<double>(m);
        }
        anchor = mean;
        anchored = true;
        double a = 0.0, b = 0.0, c = 0.0, e4 = 0.0;
        window.each([&](double v) {
            const double e = v - mean;
            const double e2 = e * e;
            a = a + e;
            b = b + e2;
            if constexpr (Powers == 4) {
                c = c + e2 * e;
                e4 = e4 + e2 * e2;
            }
        });
        s1 = a;
        s2 = b;
        s3 = c;
        s4 = e4;
        const double mf = static_cast<double>(m);
        guard.idle = watch.recomputed(a, b, mf, mf * tolerance);
    }

    // recentre() of a window of one value, written out where it is finite
    // (true then): its value, sums of 0, the floor 0 and nothing lost.
    [[gnu::always_inline]] bool one() {
        const double x = window.back();
        if (!(x - x == 0.0)) return false;
        anchor = x;
        anchored = true;
        s1 = 0.0;
        s2 = 0.0;
        s3 = 0.0;
        s4 = 0.0;
        watch.floor = 0.0;
        guard.idle = false;
        return true;
    }

    // recentre() of a window of two values, written out: the same
    // operations in the same order (a window of two rebuilds every other
    // value).
    [[gnu::always_inline]] void recentre_two() {
        const double v0 = window[0], v1 = window[1];
        const double mean = watch.flat(2) ? v1 : ((0.0 + v0) + v1) / 2.0;
        anchor = mean;
        anchored = true;
        const double e0 = v0 - mean, e1 = v1 - mean;
        const double a = (0.0 + e0) + e1;
        const double b = (0.0 + e0 * e0) + e1 * e1;
        s1 = a;
        s2 = b;
        s3 = 0.0;
        s4 = 0.0;
        guard.idle = watch.recomputed(a, b, 2.0, 2.0 * tolerance);
    }

    bool sums_finite() const {
        if constexpr (Powers == 4) return both_finite(s1, s2) && both_finite(s3, s4);
        return both_finite(s1, s2);
    }

    // Population variance of a full window; 0.0 when not positive or NaN.
    double variance() const {
        const double n = count;
        const double m1 = s1 / n;
        const double m2 = s2 / n;
        const double v = m2 - m1 * m1;
        return v > 0.0 ? v : 0.0;
    }
    double stddev() const { return std::sqrt(variance()); }

    void reset() {
        window.clear();
        anchor = 0.0;
        s1 = 0.0;
        s2 = 0.0;
        s3 = 0.0;
        s4 = 0.0;
        since_rebuild = 0;
        anchored = false;
        watch.reset();
        two.reset();
        guard.reset();
    }

private:
    // The closer look: heal non-finite sums once their term has left, anchor
    // a window that has just gone flat, recompute one whose spread is lost.
    void settle() {
        const std::size_t n = window.capacity();
        const double nf = static_cast<double>(n);
        if (guard.recompute_due(sums_finite(), window.full(), watch.run == n || two.just_two(n),
                                s2 * nf - s1 * s1 < watch.floor, n))
            recentre();
    }
};

// The first and second moments of a window; shared by the variance-based classes.
using AnchoredMoments = AnchoredPowerSums<2>;

// Branch-free forms for hot loops.

// a when c, else b, without a branch.
inline double pick(bool c, double a, double b) {
    const std::uint64_t m = std::uint64_t{0} - std::uint64_t{c};
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & m) | (std::bit_cast<std::uint64_t>(b) & ~m));
}

// v when take, else +0.0, without a branch.
inline double keep_if(bool take, double v) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) & (std::uint64_t{0} - std::uint64_t{take}));
}

// The two-bar true range of finite prices (where no NaN can arise, the
// shared form's NaN skipping never applies), without branches.
inline double true_range_finite(double h, double l, double pc) {
    const double a = h - l;
    const double b = std::fabs(h - pc);
    const double c = std::fabs(l - pc);
    const double ab = pick(a > b, a, b);
    return pick(ab > c, ab, c);
}

// Extremes of values, left to right, a NaN never winning.
inline double max_of(double a, double b) {
    if (b != b) return a;
    if (a != a) return b;
    return b > a ? b : a;
}
inline double min_of(double a, double b) {
    if (b != b) return a;
    if (a != a) return b;
    return b < a ? b : a;
}

}  // namespace brenzo::core
