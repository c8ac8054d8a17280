#include "core/indicators/volume/williams_ad_line.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "check.hpp"
#include "core/indicators/volume/ad_oscillator.hpp"
#include "core/indicators/volume/wad.hpp"

using namespace brenzo::core;

static Candle bar(double h, double l, double c) { return Candle{c, h, l, c, 0.0, 0}; }

TEST(wad_reaches_back_to_the_previous_close) {
    Wad w = Wad::create().value();
    CHECK(!w.update(bar(10, 10, 10)) && !w.is_ready());
    CHECK(*w.update(bar(11.2, 10.5, 11)) == 1.0);  // 11 - min(10.5, 10)
    CHECK(*w.update(bar(11.5, 10.8, 11)) == 1.0);  // unchanged close
    CHECK(*w.update(bar(11, 10.2, 10.5)) == 0.5);  // 10.5 - max(11, 11)
    CHECK(w.is_ready() && w.warmup_period() == 2);
    // A gap up moves by close - previous close; a low below it by close - low.
    WilliamsAdLine line;
    line.step(10, 9, 10);
    CHECK(*line.step(13, 11, 12) == 2.0);
    CHECK(*line.step(14, 10, 13) == 5.0);
    w.reset();
    CHECK(!w.update(bar(5, 5, 5)) && !w.is_ready());
}

TEST(ad_oscillator_is_the_line_minus_its_13_bar_mean) {
    AdOscillator a = AdOscillator::create().value();
    CHECK(a.warmup_period() == 14);
    // Closes 1, 2, ..., each bar's low at its close: every move is 1, so the
    // line after bar k is k - 1 and the mean of the lines 1..13 is 7.
    std::vector<std::optional<double>> out;
    for (int k = 1; k <= 15; ++k) out.push_back(a.update(bar(k, k, k)));
    for (int k = 0; k < 13; ++k) CHECK(!out[k]);
    CHECK(out[13] && *out[13] == 13.0 - 7.0);
    CHECK(out[14] && *out[14] == 14.0 - 8.0);
    CHECK(a.is_ready());
    // An overflowing line is ignored by the mean: no value from then on.
    AdOscillator b = AdOscillator::create().value();
    const double big = 1.7e308;
    b.update(bar(0, 0, 0));
    b.update(bar(big, 0, big));      // line big
    b.update(bar(big, -big, -big));  // moves by -big - big: the line is -inf
    for (int k = 0; k < 20; ++k) CHECK(!b.update(bar(1, 1, 1)));
    CHECK(!b.is_ready());
    a.reset();
    CHECK(!a.update(bar(1, 1, 1)) && !a.is_ready());
}
