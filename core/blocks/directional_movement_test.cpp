#include "core/blocks/directional_movement.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "core/indicators/trend/adx.hpp"
#include "core/indicators/trend/dx.hpp"
#include "core/indicators/trend/minus_di.hpp"
#include "core/indicators/trend/plus_di.hpp"

using namespace brenzo::core;
using brenzo::testing::Bars;
using brenzo::testing::candle_batch_matches_steps;
using brenzo::testing::random_bars;
using brenzo::testing::put;
using brenzo::testing::spoil_bar;

namespace {
// Each class over clean bars, in pieces and after updates, and with a bad bar
// where the roads change hands (the warm-up, a group of four, a block of 2048)
// or inside a block.
template <class Indicator, std::size_t W>
void against_steps(const char* cls) {
    const std::size_t n = 9000;
    const std::size_t bad_rows[] = {0, 1, 2, 5, 13, 14, 15, 16, 27, 28, 29, 30, 31, 2047, 2048, 2049, 4100, 8999};
    for (std::size_t p : {1u, 2u, 3u, 14u, 50u}) {
        const std::string name = std::string(cls) + "(" + std::to_string(p) + ")";
        auto make = [p] { return Indicator::create(p).value(); };
        const Bars clean = random_bars(n, p);
        candle_batch_matches_steps<Indicator, W>(name + " clean", make, clean, 0);
        candle_batch_matches_steps<Indicator, W>(name + " split", make, clean, 0, {3, 2048, 2051, 5000});
        candle_batch_matches_steps<Indicator, W>(name + " continued", make, clean, 40);
        int how = 0;
        for (std::size_t at : bad_rows) {
            Bars b = clean;
            spoil_bar(b, at, how++);
            candle_batch_matches_steps<Indicator, W>(name + " bad row " + std::to_string(at), make, b, 0);
        }
    }
}
}  // namespace

TEST(adx_batch_is_the_streaming_step) { against_steps<Adx, 3>("ADX"); }
TEST(dx_batch_is_the_streaming_step) { against_steps<Dx, 1>("DX"); }
TEST(plus_di_batch_is_the_streaming_step) { against_steps<PlusDi, 1>("PLUS_DI"); }
TEST(minus_di_batch_is_the_streaming_step) { against_steps<MinusDi, 1>("MINUS_DI"); }

namespace {
// A walk, then one-price bars at its last close, then its last bar again and
// again (a range, no movement), then a walk again; each halt long enough for
// the sums of period p to fade. All prices times `scale`.
Bars walk_and_halts(std::size_t p, std::size_t halt, double scale = 1.0) {
    Bars b = random_bars(300, p + 40);
    for (std::size_t i = 0; i < b.h.size(); ++i) {
        b.h[i] *= scale;
        b.l[i] *= scale;
        b.c[i] *= scale;
    }
    const double h = b.h.back(), l = b.l.back(), c = b.c.back();
    for (std::size_t i = 0; i < halt; ++i) {
        b.h.push_back(c);
        b.l.push_back(c);
        b.c.push_back(c);
    }
    Bars w = random_bars(60, p + 41);
    for (std::size_t i = 0; i < 60; ++i) {
        b.h.push_back(w.h[i] * scale);
        b.l.push_back(w.l[i] * scale);
        b.c.push_back(w.c[i] * scale);
    }
    const double h2 = b.h.back(), l2 = b.l.back(), c2 = b.c.back();
    for (std::size_t i = 0; i < halt; ++i) {
        b.h.push_back(h2);
        b.l.push_back(l2);
        b.c.push_back(c2);
    }
    for (std::size_t i = 0; i < 300; ++i) {
        b.h.push_back(h + 0.5 * scale * static_cast<double>(i % 7));
        b.l.push_back(l - 0.25 * scale * static_cast<double>(i % 5));
        b.c.push_back(c);
    }
    return b;
}

// Halts long enough to fade (about 700 / ln(p / (p - 1)) bars; 2,000 for
// p = 2 and 3, 12,000 for p = 14): batch, in pieces and after updates, is
// the step row by row.
template <class Indicator, std::size_t W>
void halts_against_steps(const char* cls) {
    for (std::size_t p : {1u, 2u, 3u, 14u}) {
        const std::size_t halt = p == 14 ? 12000 : 2000;
        const std::string name = std::string(cls) + "(" + std::to_string(p) + ") halts";
        auto make = [p] { return Indicator::create(p).value(); };
        for (const double scale : {1.0, 0x1p-300}) {
            const Bars b = walk_and_halts(p, halt, scale);
            candle_batch_matches_steps<Indicator, W>(name, make, b, 0);
            candle_batch_matches_steps<Indicator, W>(name + " split", make, b, 0, {1001, 2048 + 300, 2050 + 300, 4001});
            candle_batch_matches_steps<Indicator, W>(name + " continued", make, b, 301);
        }
    }
}

// The answers of `Indicator` to the bars of b, NaN where none.
template <class Indicator, std::size_t W>
std::vector<double> answers(Indicator x, const Bars& b) {
    std::vector<double> v;
    for (std::size_t i = 0; i < b.h.size(); ++i) put(v, x.update(Candle{b.c[i], b.h[i], b.l[i], b.c[i], 0.0, 0}));
    return v;
}
}  // namespace

TEST(adx_halts_batch_is_the_streaming_step) { halts_against_steps<Adx, 3>("ADX"); }
TEST(dx_halts_batch_is_the_streaming_step) { halts_against_steps<Dx, 1>("DX"); }
TEST(plus_di_halts_batch_is_the_streaming_step) { halts_against_steps<PlusDi, 1>("PLUS_DI"); }
TEST(minus_di_halts_batch_is_the_streaming_step) { halts_against_steps<MinusDi, 1>("MINUS_DI"); }

// Over a one-price halt the sums shrink alike and the exact ratios stay: the
// directional indicators and DX keep the bits they had once the sums reach
// the floor (before it they move by rounding only, by a few ulps a bar), and
// the sums stay normal numbers. Over a halt of whole bars the movements fade
// beside a range that stays: DX keeps its bits. With a period of 1 the sums
// are the bar's own values: a one-price bar answers 0. Prices near 2^-300
// fade sooner, and alike.
TEST(directional_sums_that_fade_keep_their_ratios) {
    for (std::size_t p : {2u, 3u, 14u}) {
        for (const double scale : {1.0, 0x1p-300}) {
            const std::size_t halt = p == 14 ? 12000 : 2000;
            const Bars b = walk_and_halts(p, halt, scale);
            const std::vector<double> dx = answers<Dx, 1>(Dx::create(p).value(), b);
            const std::vector<double> pdi = answers<PlusDi, 1>(PlusDi::create(p).value(), b);
            const std::vector<double> mdi = answers<MinusDi, 1>(MinusDi::create(p).value(), b);
            for (const std::vector<double>* line : {&dx, &pdi, &mdi}) {
                const std::vector<double>& v = *line;
                const double at_start = v[300];  // the first one-price bar
                for (std::size_t i = 300; i < 300 + halt; ++i) CHECK(std::fabs(v[i] - at_start) <= 1e-12 * at_start);
                CHECK_BITS(v[300 + halt - 1], v[300 + halt - 2]);
                // The whole bars again: DX holds; the indicators fade to nothing.
                const std::size_t w = 300 + halt + 60;
                if (line == &dx) {
                    CHECK_BITS(v[w + halt - 1], v[w + halt - 2]);
                    CHECK(std::fabs(v[w + halt - 1] - v[w + 1]) <= 1e-12 * v[w + 1]);
                } else {
                    CHECK(v[w + halt - 1] <= 1e-12 * v[w]);
                }
            }
            Dx d = Dx::create(p).value();
            for (std::size_t i = 0; i < 300 + halt; ++i) d.update(Candle{b.c[i], b.h[i], b.l[i], b.c[i], 0.0, 0});
            CHECK(d.sums.s[2] >= 0x1p-1022 && d.sums.s[2] < FADE_FLOOR);
            CHECK(d.sums.s[0] + d.sums.s[1] >= 0x1p-1022);
            const std::size_t end = 300 + 2 * halt + 60;  // the whole bars again
            for (std::size_t i = 300 + halt; i < end; ++i) d.update(Candle{b.c[i], b.h[i], b.l[i], b.c[i], 0.0, 0});
            CHECK(d.sums.s[0] + d.sums.s[1] >= 0x1p-1022);
        }
    }
    Dx one = Dx::create(1).value();
    const Bars b = walk_and_halts(1, 50);
    const std::vector<double> v = answers<Dx, 1>(one, b);
    for (std::size_t i = 301; i < 350; ++i) CHECK_BITS(v[i], 0.0);
}
