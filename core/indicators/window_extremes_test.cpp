/*
 * Feeds the same random bars to two WindowExtremes, one by push and one by push_block, and
 * compares both with a plain scan of each full window, bit for bit. The two must also end with the
 * same bar numbers for their extremes, since these decide when a later push rescans. One more bar
 * then goes to both.
 */
#include "core/indicators/window_extremes.hpp"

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
        // Strict comparisons keep the oldest of equal values; as no -0.0 arises here, ties have
        // the same bits.
        if (h[i] > hh) hh = h[i];
        if (l[i] < ll) ll = l[i];
    }
}
}  // namespace

TEST(window_extremes_push_and_block_match_a_scan) {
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
        WindowExtremes one(w), blocks(w);
        std::vector<double> bh(h.size(), 0.0), bl(h.size(), 0.0);
        // Uneven block sizes exercise the carried window between calls.
        std::size_t at = 0;
        // For w = 40 the block path needs 80 bars, so 7 and 1 fall back to push.
        for (std::size_t len : {7u, 500u, 1u, 2000u, 492u}) {
            blocks.push_block(h.data() + at, l.data() + at, len, [&](std::size_t r, double hi, double lo) {
                bh[at + r] = hi;
                bl[at + r] = lo;
            });
            at += len;
        }
        CHECK_EQ(at, h.size());
        for (std::size_t i = 0; i < h.size(); ++i) {
            one.push(h[i], l[i]);
            if (!one.full()) continue;
            double hh, ll;
            // A full window means i + 1 >= w, so the start cannot wrap below zero.
            scan(h, l, i + 1 - w, i, hh, ll);
            CHECK_BITS(one.highest(), hh);
            CHECK_BITS(one.lowest(), ll);
            CHECK_BITS(bh[i], hh);
            CHECK_BITS(bl[i], ll);
        }
        // The kept state is the same: both continue alike.
        CHECK_EQ(one.bars, blocks.bars);
        CHECK_EQ(one.hh_bar, blocks.hh_bar);
        CHECK_EQ(one.ll_bar, blocks.ll_bar);
        one.push(1e9, -1e9);
        blocks.push(1e9, -1e9);
        CHECK_BITS(one.highest(), blocks.highest());
        CHECK_BITS(one.lowest(), blocks.lowest());
    }
}
