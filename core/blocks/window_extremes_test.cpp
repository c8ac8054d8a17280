#include "core/blocks/window_extremes.hpp"

#include <cstdint>
#include <random>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
// Highest high and lowest low of bars [from, to], scanned.
void scan(const std::vector<double>& h, const std::vector<double>& l, std::size_t from, std::size_t to, double& hh,
          double& ll) {
    hh = h[from];
    ll = l[from];
    for (std::size_t i = from + 1; i <= to; ++i) {
        if (h[i] > hh) hh = h[i];
        if (l[i] < ll) ll = l[i];
    }
}
}  // namespace

TEST(window_extremes_push_matches_a_scan) {
    std::mt19937_64 rng(3);
    std::uniform_int_distribution<int> step(-3, 3);  // small integers: many ties
    for (std::size_t w : {1u, 2u, 5u, 14u, 40u}) {
        std::vector<double> h, l;
        double x = 0.0;
        for (int i = 0; i < 3000; ++i) {
            x += step(rng);
            h.push_back(x + (step(rng) + 3));
            l.push_back(x - (step(rng) + 3));
        }
        WindowExtremes one(w);
        for (std::size_t i = 0; i < h.size(); ++i) {
            one.push(h[i], l[i]);
            if (!one.full()) continue;
            double hh, ll;
            scan(h, l, i + 1 - w, i, hh, ll);
            CHECK_BITS(one.highest(), hh);
            CHECK_BITS(one.lowest(), ll);
        }
    }
}

TEST(window_run_reads_the_held_bars_then_the_rows) {
    // A window of 4 holding bars 10, 11, 12 (newest three), then rows 0 .. 9:
    // the run is 10, 11, 12, 0, 1, ..., 9 and the window of row i is
    // run[i .. i + 4), in blocks that never cross row 3.
    std::vector<double> h(10), l(10);
    for (std::size_t i = 0; i < 10; ++i) h[i] = static_cast<double>(i), l[i] = -static_cast<double>(i);
    const WindowRun run(4, h.data(), l.data(), 10, 1, [](std::size_t k, double& hi, double& lo) {
        hi = 10.0 + static_cast<double>(k);
        lo = -hi;
    });
    const double want[] = {10, 11, 12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (std::size_t v = 0; v < 13; ++v) {
        CHECK_EQ(run.high(v), want[v]);
        CHECK_EQ(run.low(v), -want[v]);
    }
    std::vector<std::size_t> starts;
    const std::size_t done = run.blocks([&](std::size_t i0, std::size_t i1, const double* wh, const double* wl) {
        starts.push_back(i0);
        for (std::size_t i = i0; i < i1; ++i)
            for (std::size_t k = 0; k < 4; ++k) {
                CHECK_EQ(wh[i - i0 + k], want[i + k]);
                CHECK_EQ(wl[i - i0 + k], -want[i + k]);
            }
        return i0 == 0;  // the second block fails
    });
    CHECK_EQ(done, std::size_t{3});
    CHECK((starts == std::vector<std::size_t>{0, 3}));
    // The window after rows [0, 5): bars 1 .. 4 of the run's rows.
    std::vector<double> after;
    run.window_after(5, [&](std::size_t, double hi, double) { after.push_back(hi); });
    CHECK((after == std::vector<double>{1, 2, 3, 4}));
}
