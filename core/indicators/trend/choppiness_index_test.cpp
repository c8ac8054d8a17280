#include "core/indicators/trend/choppiness_index.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "check.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;

namespace {
// The index over the n rows ending at row i, in long double: the true ranges
// (each against the close before it) over the window's high-low range.
long double reference(const std::vector<double>& h, const std::vector<double>& l, const std::vector<double>& c,
                      std::size_t i, std::size_t n) {
    long double trs = 0.0L, hh = h[i], ll = l[i];
    for (std::size_t j = i + 1 - n; j <= i; ++j) {
        const long double pc = c[j - 1];
        trs += std::fmax(std::fmax(static_cast<long double>(h[j]) - l[j], std::fabs(h[j] - pc)), std::fabs(l[j] - pc));
        hh = std::fmax(hh, static_cast<long double>(h[j]));
        ll = std::fmin(ll, static_cast<long double>(l[j]));
    }
    return 100.0L * std::log10(trs / (hh - ll)) / std::log10(static_cast<long double>(n));
}
}  // namespace

// After a burst whose true-range sum passes the largest double (three
// one-price bars at 1e308, or one at 1.7e308), every row whose window no
// longer holds a true range of the burst answers the window's definition,
// long before the sum's periodic check.
TEST(choppiness_counts_an_overflow_burst_no_more_once_it_has_left) {
    const std::size_t n = 14, rows = 200, at = 40;
    const std::vector<std::vector<double>> bursts = {{1e308, 1e308, 1e308}, {1.7e308}};
    for (const auto& burst : bursts) {
        const brenzo::testing::Hlc bars = brenzo::testing::burst_bars(rows, at, burst);
        const std::vector<double>& h = bars.h;
        const std::vector<double>& l = bars.l;
        const std::vector<double>& c = bars.c;
        // The true range out of the burst's last bar leaves on this row.
        const std::size_t clear = at + burst.size() + n;
        auto ci = ChoppinessIndex::create(n).value();
        for (std::size_t i = 0; i < rows; ++i) {
            const std::optional<double> v = ci.update(Candle{c[i], h[i], l[i], c[i], 0.0, 0});
            if (i < clear && (i < n || i >= at)) continue;
            CHECK(v.has_value());
            const long double want = reference(h, l, c, i, n);
            CHECK(std::fabs(*v - want) <= 1e-9L * std::fabs(want));
        }
    }
}
