#include "core/indicators/trend/choppiness_index.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "check.hpp"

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
        std::vector<double> h, l, c;
        for (std::size_t i = 0; i < rows; ++i) {
            const double x = static_cast<double>(i);
            const double m = 100.0 + 8.0 * std::sin(0.3 * x) + 0.05 * x;
            h.push_back(m * (1.0 + 0.002 * (1.0 + std::cos(0.7 * x))));
            l.push_back(m * (1.0 - 0.003 * (1.0 + std::sin(1.1 * x))));
            c.push_back(m);
        }
        for (std::size_t k = 0; k < burst.size(); ++k) h[at + k] = l[at + k] = c[at + k] = burst[k];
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
