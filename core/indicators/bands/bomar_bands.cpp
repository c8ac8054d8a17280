/*
 * Draws bands around a moving mean, as wide as a chosen share of the window's relative distances
 * from it requires. An update stores the value, averages the window, puts the distances in
 * ascending order and reads their quantile at coverage as the half-width. From BOMAR_SORTED_FROM
 * values up, a sorted copy kept in step with the window spares a sort per answer.
 */
#include "core/indicators/bands/bomar_bands.hpp"

#include <algorithm>
#include <cmath>

#include "core/blocks/window_mean.hpp"
#include "core/indicators/bands/quartile_bands.hpp"
#include "core/indicators/statistics/rolling_quantile.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {

constexpr std::size_t BOMAR_SORTED_FROM = 32;

std::size_t total_lower_bound(const std::vector<double>& v, double x) {
    std::size_t lo = 0, hi = v.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (total_order_less(v[mid], x))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

Result<BomarBands> BomarBands::create(std::size_t period, double coverage) {
    if (Status e = check_period(period)) return *e;
    if (!is_finite(coverage) || !(coverage > 0.0) || coverage > 1.0)
        return CoreError::invalid_parameter("bomar bands coverage must be a finite value in (0.0, 1.0]");
    BomarBands b;
    b.window = Ring<double>(period);
    if (period >= BOMAR_SORTED_FROM) b.sorted.reserve(period);
    b.deviations.reserve(period);
    b.period = period;
    b.coverage = coverage;
    return b;
}

std::optional<std::array<double, 3>> BomarBands::update(double x) {
    // A non-finite value gets no answer and leaves the window untouched, even when it is full.
    if (!is_finite(x)) return std::nullopt;
    const bool keep_sorted = period >= BOMAR_SORTED_FROM;
    if (window.full()) {
        const double old = window.pop_front();
        // Both containers hold the same values, so the search lands on one equal to the oldest;
        // every change to one must be made to the other.
        if (keep_sorted) sorted.erase(sorted.begin() + static_cast<std::ptrdiff_t>(total_lower_bound(sorted, old)));
    }
    window.push_back(x);
    if (keep_sorted) sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(total_lower_bound(sorted, x)), x);
    if (!window.full()) return std::nullopt;
    const std::size_t n = period;
    WindowMean total(-0.0, window[0]);
    for (std::size_t i = 0; i < n; ++i) total.add(window[i]);
    const double m = total.mean(n);
    const double h = std::fabs(m);
    deviations.clear();
    // The distances are divided by h, which is zero here; zeros instead put all three lines on the
    // mean.
    if (m == 0.0) {
        deviations.assign(n, 0.0);
    } else if (!keep_sorted) {
        for (std::size_t i = 0; i < n; ++i) deviations.push_back(std::fabs((window[i] - m) / h));
        std::sort(deviations.begin(), deviations.end(), total_order_less);
    } else {
        // Merge outwards from the mean: both sides are already ascending in
        // their distance from it.
        std::size_t split = 0, hi = n;
        // Finds the first value not below m. For 1, 2, 3, 6 with mean 3 split is 2: leftwards the
        // distances are 1/3, 2/3, rightwards 0, 1, merged as 0, 1/3, 2/3, 1.
        while (split < hi) {
            const std::size_t mid = split + (hi - split) / 2;
            if (sorted[mid] < m)
                split = mid + 1;
            else
                hi = mid;
        }
        std::size_t left = split, right = split;
        while (left > 0 && right < n) {
            const double dl = std::fabs((sorted[left - 1] - m) / h);
            const double dr = std::fabs((sorted[right] - m) / h);
            if (total_order_less(dr, dl)) {
                deviations.push_back(dr);
                ++right;
            } else {
                deviations.push_back(dl);
                --left;
            }
        }
        while (left > 0) {
            --left;
            deviations.push_back(std::fabs((sorted[left] - m) / h));
        }
        while (right < n) {
            deviations.push_back(std::fabs((sorted[right] - m) / h));
            ++right;
        }
    }
    const double o = interpolated_quantile(deviations, coverage);
    // h has no sign, so the upper line stays on top for a negative mean: m = -20 and o = 0.5 give
    // -10, -20, -30.
    return std::array<double, 3>{m + h * o, m, m - h * o};
}

}  // namespace brenzo::core
