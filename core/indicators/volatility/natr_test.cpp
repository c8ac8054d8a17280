/*
 * Holds the batch path of Natr to the answers of its one-bar update(). The first test compares the
 * two over 9000 bars for four periods, on unspoiled columns and with one bar spoiled at chosen
 * rows. The second looks at the state left behind, setting value() after hlc_folded_rows() against
 * a twin stepped bar by bar.
 */
#include "core/indicators/volatility/natr.hpp"

#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"

using namespace brenzo::core;
using brenzo::testing::Bars;
using brenzo::testing::candle_batch_matches_steps;
using brenzo::testing::random_bars;
using brenzo::testing::spoil_bar;

TEST(natr_batch_is_the_streaming_step) {
    const std::size_t n = 9000;
    for (std::size_t p : {1u, 2u, 14u, 60u}) {
        const std::string name = "NATR(" + std::to_string(p) + ")";
        auto make = [p] { return Natr::create(p).value(); };
        const Bars clean = random_bars(n, p);  // zero closes among the bars
        candle_batch_matches_steps<Natr, 1>(name + " clean", make, clean, 0);
        candle_batch_matches_steps<Natr, 1>(name + " split", make, clean, 0, {3, 2048, 2051, 5000});
        candle_batch_matches_steps<Natr, 1>(name + " continued", make, clean, 7);
        int how = 0;
        // For period 14 the rows 13 to 15 lie around the end of the warm-up; 2047 to 2049 straddle
        // row 2048, and 8999 is the last row.
        for (std::size_t at : {0u, 1u, 13u, 14u, 15u, 17u, 2047u, 2048u, 2049u, 4100u, 8999u}) {
            Bars b = clean;
            spoil_bar(b, at, how++);
            candle_batch_matches_steps<Natr, 1>(name + " bad row " + std::to_string(at), make, b, 0);
        }
    }
}

TEST(natr_value_after_a_batch_is_its_last_answer) {
    const Bars b = random_bars(3000, 9);
    Bars bad = b;
    spoil_bar(bad, 2500, 0);
    // The cast gives both pointers one type, which the braced list needs.
    for (const Bars* cols : {&b, static_cast<const Bars*>(&bad)}) {
        Natr a = Natr::create(14).value(), s = Natr::create(14).value();
        std::vector<double> out(cols->h.size());
        hlc_folded_rows<1>(a, cols->h.data(), cols->l.data(), cols->c.data(), out.size(), out.data());
        for (std::size_t i = 0; i < cols->h.size(); ++i) {
            // The twin stops before the first refused bar, so the batch must keep the value of the
            // row before it.
            if (candle_check(cols->c[i], cols->h[i], cols->l[i], cols->c[i], 0.0)) break;
            s.update(Candle{cols->c[i], cols->h[i], cols->l[i], cols->c[i], 0.0, 0});
        }
        CHECK(a.value() && s.value());
        CHECK_BITS(*a.value(), *s.value());
    }
}
