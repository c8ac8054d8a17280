/*
 * Checks Aroon bit for bit against a brute-force scan of each window of p + 1 bars, feeding a
 * seeded integer-stepped walk of 3000 bars one at a time for periods 1, 2, 5 and 14.
 */
#include "core/indicators/trend/aroon.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
// The full scan of every window, oldest first, ties to the newest bar.
std::vector<std::array<double, 2>> full_scan(const std::vector<double>& h, const std::vector<double>& l,
                                             std::size_t p) {
    std::vector<std::array<double, 2>> out;
    for (std::size_t i = p; i < h.size(); ++i) {
        double hh = -std::numeric_limits<double>::infinity(), ll = std::numeric_limits<double>::infinity();
        std::size_t hp = 0, lp = 0;
        for (std::size_t k = 0; k <= p; ++k) {
            const std::size_t j = i - p + k;
            // A later bar takes over on equality, and k counts from the oldest bar, so an extreme
            // on the newest bar scores 100. Highs 3, 7, 4, 7, 5, 6 with p = 5 leave hp = 3, which
            // gives 60.
            if (hh <= h[j]) hh = h[j], hp = k;
            if (l[j] <= ll) ll = l[j], lp = k;
        }
        out.push_back({(static_cast<double>(hp) * 100.0) / static_cast<double>(p),
                       (static_cast<double>(lp) * 100.0) / static_cast<double>(p)});
    }
    return out;
}
}  // namespace

TEST(aroon_tracked_extremes_equal_full_scan) {
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<int> step(-3, 3);
    for (std::size_t p : {1u, 2u, 5u, 14u}) {
        std::vector<double> h, l;
        double x = 100.0;
        for (int i = 0; i < 3000; ++i) {
            x += step(rng);  // integer prices: many ties
            h.push_back(x + 1.0);
            l.push_back(x - static_cast<double>(i % 3));
        }
        auto ref = full_scan(h, l, p);
        auto st = Aroon::create(p).value();
        std::size_t k = 0;
        for (std::size_t i = 0; i < h.size(); ++i) {
            auto v = st.update(Candle{l[i], h[i], l[i], l[i], 0.0, 0});
            // A window needs p + 1 bars, so row 0 of ref belongs to bar p and k trails i by p.
            if (i < p) {
                CHECK(!v);
                continue;
            }
            CHECK(v.has_value());
            CHECK_BITS((*v)[0], ref[k][0]);
            CHECK_BITS((*v)[1], ref[k][1]);
            ++k;
        }
        // One bar is too few even for p = 1, so an answer here would mean that old bars had
        // survived.
        st.reset();
        CHECK(!st.update(Candle{1, 2, 1, 1, 0, 0}));
    }
}
