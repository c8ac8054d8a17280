// What the calendar classes compute per slot (local hour, weekday, bucket of
// the day): the guarded simple return between closes, running means and the
// running moments of Welford's method.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>


namespace brenzo::core {

// later / earlier - 1 (one division, then the addition of -1.0), or 0.0 when
// the earlier value is zero (+0.0 or -0.0). A tiny non-zero base may give a
// huge or infinite return, which is kept.
inline double simple_return(double later, double earlier) {
    return earlier == 0.0 ? 0.0 : later / earlier + -1.0;
}

// One slot's count, mean and sum of squared deviations from the mean.
struct RunningMoments {
    std::uint64_t count = 0;
    double mean = 0.0;
    double m2 = 0.0;

    // Adds x: mean' = (x - mean) / (n + 1) + mean, m2 += (x - mean) * (x - mean'),
    // a plain multiplication and addition.
    void add(double x) {
        const std::uint64_t n = count;
        count = n + 1;
        const double delta = x - mean;
        const double next = delta / static_cast<double>(n + 1) + mean;
        mean = next;
        m2 = delta * (x - next) + m2;
    }
    // The sample variance m2 / (n - 1); the caller asks only with n >= 2.
    double variance() const { return m2 / static_cast<double>(count - 1); }
    // The sample standard deviation, 0.0 below two samples.
    double deviation() const { return count > 1 ? std::sqrt(variance()) : 0.0; }
};

// Per-slot sums and counts; their profile is the mean of each slot, or 0.0
// for a slot without samples.
struct MeanSlots {
    std::vector<double> sums;
    std::vector<std::uint64_t> counts;

    MeanSlots() = default;
    explicit MeanSlots(std::size_t k) : sums(k, 0.0), counts(k, 0) {}
    std::size_t size() const { return sums.size(); }
    void add(std::size_t slot, double x) {
        sums[slot] = x + sums[slot];
        ++counts[slot];
    }
    void write(double* out) const {
        for (std::size_t i = 0; i < sums.size(); ++i)
            out[i] = counts[i] == 0 ? 0.0 : sums[i] / static_cast<double>(counts[i]);
    }
    void clear() {
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(counts.begin(), counts.end(), 0);
    }
};

// Per-slot running moments; their profile is the sample standard deviation
// of each slot, or 0.0 below two samples.
struct DeviationSlots {
    std::vector<RunningMoments> moments;

    DeviationSlots() = default;
    explicit DeviationSlots(std::size_t k) : moments(k) {}
    std::size_t size() const { return moments.size(); }
    void add(std::size_t slot, double x) { moments[slot].add(x); }
    void write(double* out) const {
        for (std::size_t i = 0; i < moments.size(); ++i) out[i] = moments[i].deviation();
    }
    void clear() { std::fill(moments.begin(), moments.end(), RunningMoments{}); }
};

}  // namespace brenzo::core
