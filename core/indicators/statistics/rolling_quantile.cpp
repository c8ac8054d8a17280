#include "core/indicators/statistics/rolling_quantile.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/assert.hpp"
#include "core/blocks/sorted_window.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// Saturating float to index: negative or NaN gives 0, beyond range the maximum.
std::size_t saturating_index(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 18446744073709551616.0) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(v);
}
}  // namespace

double interpolated_quantile(std::span<const double> s, double q) {
    const std::size_t m = s.size();
    BRZ_ASSERT(m >= 1, "quantile of an empty window");
    if (m == 1) return s[0];
    const double pos = static_cast<double>(m - 1) * q;
    const double lo = std::floor(pos);
    const std::size_t i = saturating_index(lo);
    if (i >= m - 1) return s[m - 1];
    const double a = s[i], b = s[i + 1];
    const double w = pos - lo;
    // At a weight of 0 the answer is the value itself, with its sign.
    if (w == 0.0) return a;
    const double gap = b - a;
    if (is_finite(gap)) return (gap * w) + a;
    // Neighbours of opposite signs whose gap overflows: weigh each one.
    return a * (1.0 - w) + b * w;
}

void sorted_abs_deviations(std::span<const double> s, double c, std::vector<double>& out) {
    out.clear();
    const std::size_t m = s.size();
    out.reserve(m);
    // p = number of values below the centre (ordinary comparison).
    std::size_t lo = 0, hi = m;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (c > s[mid])
            lo = mid + 1;
        else
            hi = mid;
    }
    std::size_t left = lo;  // values s[0 .. left) remain on the left, next is s[left - 1]
    std::size_t right = lo; // next on the right is s[right]
    double dl = 0.0, dr = 0.0;
    bool have_l = false, have_r = false;
    while (left > 0 && right < m) {
        if (!have_l) {
            dl = std::fabs(s[left - 1] - c);
            have_l = true;
        }
        if (!have_r) {
            dr = std::fabs(s[right] - c);
            have_r = true;
        }
        if (total_order_less(dr, dl)) {
            out.push_back(dr);
            ++right;
            have_r = false;
        } else {
            out.push_back(dl);
            --left;
            have_l = false;
        }
    }
    if (have_l) {
        out.push_back(dl);
        --left;
    }
    while (left > 0) {
        out.push_back(std::fabs(s[left - 1] - c));
        --left;
    }
    if (have_r) {
        out.push_back(dr);
        ++right;
    }
    while (right < m) {
        out.push_back(std::fabs(s[right] - c));
        ++right;
    }
}

}  // namespace brenzo::core
