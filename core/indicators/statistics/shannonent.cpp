#include "core/blocks/period_checks.hpp"
#include "core/indicators/statistics/shannonent.hpp"

#include <algorithm>
#include <cmath>

#include "core/blocks/decimal_ties.hpp"
#include "core/blocks/window_extremes.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// Truncation toward zero with saturation: NaN or negative gives 0.
std::uint64_t saturating_u64(double q) {
    if (!(q > 0.0)) return 0;
    if (q >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(q);
}
}  // namespace

Result<ShannonEntropy> ShannonEntropy::create(std::size_t period, std::size_t bins) {
    if (Status e = check_periods(period, bins)) return *e;
    if (bins == 1) return CoreError::invalid_period("Shannon entropy needs bins >= 2");
    if (Status e = check_window_limits(bins, period)) return *e;
    ShannonEntropy s;
    s.ring = Ring<double>(period);
    s.bins = bins;
    if (bins <= period) {
        s.work.reset(new std::uint64_t[bins]());
    } else {
        s.work.reset(new std::uint64_t[period]);
    }
    return s;
}

double ShannonEntropy::entropy() {
    const std::size_t count = ring.size();
    const double lo = window_min(ring);
    const double hi = window_max(ring);
    if (lo >= hi) return 0.0;
    // A span that overflows is binned at half scale, where halving is exact.
    const double scale = is_finite(hi - lo) ? 1.0 : 0.5;
    const double w = (hi * scale - lo * scale) / static_cast<double>(bins);
    const std::uint64_t top = bins - 1;
    // A value on a bin's edge (exactly, or as decimals) whose position rounds
    // just below the edge is placed on it: within `tie` of the next whole
    // position, the rounding bound of the prices' differences (each within 2
    // units of 2^-53 of the largest magnitude) and of the divisions, doubled.
    const double big = (std::fabs(lo) > std::fabs(hi) ? std::fabs(lo) : std::fabs(hi)) * scale;
    const double tie = static_cast<double>(bins) * ROUNDOFF * (8.0 * big / (hi * scale - lo * scale) + 16.0);
    auto bin_of = [&](double v) {
        const double q = (v * scale - lo * scale) / w;
        std::uint64_t k = saturating_u64(q);
        if (static_cast<double>(k) + 1.0 - q <= tie) ++k;
        return std::min(k, top);
    };
    // A normal w keeps every position q in [0, bins + 1): the signed
    // conversions truncate it and give it back as the saturating ones do.
    auto bin_near = [&](double v) {
        const double q = (v * scale - lo * scale) / w;
        const std::int64_t k = static_cast<std::int64_t>(q);
        const std::uint64_t b = static_cast<std::uint64_t>(k) + (static_cast<double>(k) + 1.0 - q <= tie);
        return std::min(b, top);
    };
    const double n = static_cast<double>(count);
    double h = 0.0;
    auto add = [&](std::uint64_t k) {
        const double p = static_cast<double>(k) / n;
        h = h - std::log2(p) * p;
    };
    std::uint64_t* const c = work.get();
    auto histogram = [&](auto&& bin) {
        if (bins <= count) {
            // Counters, left all zero again by the scan.
            for (std::size_t i = 0; i < count; ++i) ++c[bin(ring[i])];
            for (std::size_t b = 0; b < bins; ++b) {
                if (c[b] != 0) add(c[b]);
                c[b] = 0;
            }
        } else {
            // Fewer values than bins: the sorted indices give the non-empty
            // bins in ascending order, their counts as run lengths.
            for (std::size_t i = 0; i < count; ++i) c[i] = bin(ring[i]);
            std::sort(c, c + count);
            for (std::size_t i = 0; i < count;) {
                std::size_t j = i + 1;
                while (j < count && c[j] == c[i]) ++j;
                add(j - i);
                i = j;
            }
        }
    };
    if (w >= 0x1p-1022) histogram(bin_near);
    else histogram(bin_of);
    return h;
}

}  // namespace brenzo::core
