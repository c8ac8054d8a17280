#include "core/indicators/trend/vortex.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "check.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;

namespace {
using brenzo::testing::burst_bars;
using Bars = brenzo::testing::Hlc;

// VI+ and VI- of the n transitions ending at row i, by the definition.
std::array<double, 2> textbook(const Bars& b, std::size_t i, std::size_t n) {
    double p = 0.0, m = 0.0, t = 0.0;
    for (std::size_t j = i + 1 - n; j <= i; ++j) {
        p += std::fabs(b.h[j] - b.l[j - 1]);
        m += std::fabs(b.l[j] - b.h[j - 1]);
        t += std::fmax(b.h[j] - b.l[j], std::fmax(std::fabs(b.h[j] - b.c[j - 1]), std::fabs(b.l[j] - b.c[j - 1])));
    }
    return {p / t, m / t};
}

bool near(double got, double want) { return std::fabs(got - want) <= 1e-9 * std::fabs(want); }
}  // namespace

// After a burst whose sums pass the largest double (three one-price bars at
// 1e308: two entries of 1e308 in the window; or one at 1.7e308), every row
// whose window no longer holds a transition of the burst answers the window's
// definition, on the step and through the batch.
TEST(vortex_counts_an_overflow_burst_no_more_once_it_has_left) {
    const std::size_t n = 14, rows = 120, at = 40;
    const std::vector<std::vector<double>> bursts = {{1e308, 1e308, 1e308}, {1.7e308}};
    for (const auto& burst : bursts) {
        const Bars b = burst_bars(rows, at, burst);
        // The transition out of the burst's last bar leaves on this row.
        const std::size_t clear = at + burst.size() + n;
        auto step = Vortex::create(n).value();
        std::vector<std::optional<std::array<double, 2>>> ups;
        for (std::size_t i = 0; i < rows; ++i) ups.push_back(step.update(Candle{b.c[i], b.h[i], b.l[i], b.c[i], 0.0, 0}));
        auto whole = Vortex::create(n).value();
        std::vector<double> out(2 * rows);
        const std::array<std::span<const double>, 3> cols{std::span<const double>(b.h), std::span<const double>(b.l),
                                                          std::span<const double>(b.c)};
        CHECK(!whole.batch(cols, out.data(), out.size()));
        for (std::size_t i = clear; i < rows; ++i) {
            const std::array<double, 2> want = textbook(b, i, n);
            CHECK(ups[i].has_value());
            CHECK(near((*ups[i])[0], want[0]) && near((*ups[i])[1], want[1]));
            CHECK(near(out[2 * i], want[0]) && near(out[2 * i + 1], want[1]));
        }
    }
}
