// Small numeric devices shared by many indicator families. Their operation
// order is part of their contract: update, batch and every user give the same
// bits. Each device is fed finite values only; callers test first.
#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/ring.hpp"

namespace brenzo::core {

// Running window sums are recomputed exactly every RESEED_LAPS laps.
inline constexpr std::size_t RESEED_LAPS = 16;

// Exponential average: seeded with the mean of the first n inputs (summed from
// -0.0), then fma(alpha, x, (1 - alpha) * value).
struct ExponentialAverage {
    std::size_t period = 1;
    double alpha = 1.0;
    double one_minus_alpha = 0.0;
    double value = 0.0;
    double seed_sum = -0.0;
    std::size_t seed_count = 0;
    bool seeded = false;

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
    bool fresh() const { return !seeded && seed_count == 0; }
    std::optional<double> current() const { return seeded ? std::optional<double>(value) : std::nullopt; }
    void reset() {
        value = 0.0;
        seed_sum = -0.0;
        seed_count = 0;
        seeded = false;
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

    WilderSeed() = default;
    WilderSeed(std::size_t n, double start) : period(n), seed_start(start), seed_sum(start) {}

    std::optional<double> seed(double x) {
        seed_sum = x + seed_sum;
        ++seed_count;
        if (seed_count == period) {
            value = seed_sum / static_cast<double>(period);
            seeded = true;
            return value;
        }
        return std::nullopt;
    }
    bool fresh() const { return !seeded && seed_count == 0; }
    void reset() {
        seed_sum = seed_start;
        seed_count = 0;
        value = 0.0;
        seeded = false;
    }
};

// Wilder average, reciprocal form: fma(value, n - 1, x) * (1/n).
struct WilderAverageReciprocal : WilderSeed {
    double n_minus_1 = 0.0;
    double recip = 1.0;

    WilderAverageReciprocal() = default;
    explicit WilderAverageReciprocal(std::size_t n, double seed_start_value = -0.0)
        : WilderSeed(n, seed_start_value), n_minus_1(static_cast<double>(n - 1)), recip(1.0 / static_cast<double>(n)) {}

    std::optional<double> step(double x) {
        if (!seeded) return seed(x);
        value = std::fma(value, n_minus_1, x) * recip;
        return value;
    }
};

// Wilder average, plain form: (x + (n - 1) * value) / n with n formed per step.
struct WilderAveragePlain : WilderSeed {
    WilderAveragePlain() = default;
    explicit WilderAveragePlain(std::size_t n, double seed_start_value = 0.0) : WilderSeed(n, seed_start_value) {}

    std::optional<double> step(double x) {
        if (!seeded) return seed(x);
        const double n = static_cast<double>(period);
        value = (x + (n + -1.0) * value) / n;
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

// Overflow-safe mean of two floats.
inline double midpoint(double a, double b) {
    constexpr double HALF_MAX = 8.988465674311579e307;
    if (std::fabs(a) <= HALF_MAX && std::fabs(b) <= HALF_MAX) return (a + b) * 0.5;
    return a * 0.5 + b * 0.5;
}

// Rolling first and second moment sums around an anchor, rebuilt exactly
// every n accepted values.
struct AnchoredMoments {
    Ring<double> window;
    double anchor = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    std::size_t since_rebuild = 0;
    bool anchored = false;

    AnchoredMoments() = default;
    explicit AnchoredMoments(std::size_t n) : window(n) {}

    std::size_t period() const { return window.capacity(); }
    bool full() const { return window.full(); }

    void push(double x) {
        const std::size_t n = window.capacity();
        if (window.full()) {
            const double d = window.pop_front() - anchor;
            s1 = s1 - d;
            s2 = s2 - d * d;
        }
        window.push_back(x);
        if (!anchored) {
            anchor = x;
            anchored = true;
        }
        const double d = x - anchor;
        s1 = d + s1;
        s2 = d * d + s2;
        if (++since_rebuild >= n) rebuild();
    }

    void rebuild() {
        const std::size_t m = window.size();
        double sum = 0.0;
        for (std::size_t i = 0; i < m; ++i) sum = sum + window[i];
        const double mean = sum / static_cast<double>(m);
        anchor = mean;
        anchored = true;
        double a = 0.0, b = 0.0;
        for (std::size_t i = 0; i < m; ++i) {
            const double e = window[i] - mean;
            a = a + e;
            b = b + e * e;
        }
        s1 = a;
        s2 = b;
        since_rebuild = 0;
    }

    // Population variance of a full window; 0.0 when not positive or NaN.
    double variance() const {
        const double n = static_cast<double>(window.capacity());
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
        since_rebuild = 0;
        anchored = false;
    }
};

// Branch-free forms for hot loops.

// a when c, else b, without a branch.
inline double pick(bool c, double a, double b) {
    const std::uint64_t m = std::uint64_t{0} - std::uint64_t{c};
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & m) | (std::bit_cast<std::uint64_t>(b) & ~m));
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
