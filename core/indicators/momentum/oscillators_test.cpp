// Core steps of the rate-of-change and moving-average oscillators.
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "check.hpp"
#include "core/indicators/momentum/dpo.hpp"
#include "core/indicators/momentum/kst.hpp"
#include "core/indicators/momentum/macdext.hpp"
#include "core/indicators/momentum/roc.hpp"
#include "core/indicators/momentum/stc.hpp"
#include "core/indicators/momentum/zero_lag_macd.hpp"

using namespace brenzo::core;

// With a lag of 2 the first two inputs have no base. Then 3 against 1 is 200 percent and 4 against
// 2 is 100 percent; the window keeps three inputs, the lag plus the current one.
TEST(roc_state_lags_finite_inputs) {
    RocState s(2);
    CHECK(!roc_percent_step(s, 1.0));
    CHECK(!roc_percent_step(s, 2.0));
    CHECK_BITS(*roc_percent_step(s, 3.0), 200.0);
    CHECK_BITS(*roc_percent_step(s, 4.0), 100.0);
    CHECK_EQ(s.window.size(), std::size_t(3));
    RocState z(1);
    roc_percent_step(z, 0.0);
    // A zero base answers 0.0 where a division would give an infinity.
    CHECK_BITS(*roc_percent_step(z, 5.0), 0.0);  // zero base
    s.reset();
    CHECK(s.window.empty() && !s.last);
}

TEST(dpo_window_and_resum) {
    // Period 4 (k = 3, g = 4): the input 3 back minus the mean of the last 4.
    Dpo d = Dpo::create(4).value();
    std::vector<std::optional<double>> out;
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) out.push_back(d.update(x));
    // At input 4 the value 3 back is 1 and the mean of 1 to 4 is 2.5, giving -1.5; on a steady
    // ramp both move up by 1 a row, so the result stays.
    CHECK(!out[2] && out[3] && *out[3] == -1.5 && *out[4] == -1.5 && *out[5] == -1.5);
    // A long run of arbitrary values keeps the running sum equal to a fresh
    // sum of the last n inputs (re-summed every n updates).
    std::vector<double> xs;
    // Large values of both signs make rounding errors pile up in a sum kept by adding and
    // subtracting, which the 1e-6 tolerance below would expose.
    for (int i = 0; i < 1000; ++i) xs.push_back(std::sin(i * 0.37) * 1e6 + i);
    Dpo f = Dpo::create(7).value();
    std::optional<double> v;
    for (double x : xs) v = f.update(x);
    double sum = 0.0;
    for (std::size_t i = xs.size() - 7; i < xs.size(); ++i) sum += xs[i];
    CHECK(std::fabs(*v - (xs[xs.size() - 1 - f.shift()] - sum / 7.0)) < 1e-6);
}

TEST(macdext_warmups_by_kind) {
    // For period 10 the double exponential needs 2 * 10 - 1 = 19 inputs and the triple 3 * 10 - 2
    // = 28; the other kinds need 10.
    const std::size_t want[6] = {10, 10, 10, 19, 28, 10};
    for (std::uint32_t code = 0; code < 6; ++code) {
        MovingAverageKind k = MovingAverageKind::create(code, 10).value();
        CHECK_EQ(k.warmup(), want[code]);
        std::size_t first = 0;
        // Counts from 1, as warmup does. A kind that gives nothing in 40 inputs leaves first at 0
        // and fails the check.
        for (std::size_t i = 1; i <= 40 && !first; ++i)
            if (moving_average_kind_step(k, 100.0 + static_cast<double>(i % 5))) first = i;
        CHECK_EQ(first, want[code]);
        // A non-finite value is ignored by every kind.
        CHECK(!moving_average_kind_step(k, std::nan("")));
    }
    // The true first-triple index with a fast line slower than the slow one.
    MacdExt m = MacdExt::create(10, 4, 26, 0, 9, 0).value();
    // The triple exponential fast line needs 28 inputs, more than the slow line's 26, so the first
    // triple comes at 28 + 9 - 1 = 36.
    CHECK_EQ(m.warmup_period(), std::size_t(36));
    std::size_t first = 0;
    for (std::size_t i = 1; i <= 60 && !first; ++i)
        if (m.update(50.0 + std::sin(static_cast<double>(i)))) first = i;
    CHECK_EQ(first, std::size_t(36));
}

TEST(zero_lag_macd_warmup_saturates) {
    ZeroLagMacd z = ZeroLagMacd::create(12, 26, 9).value();
    CHECK_EQ(z.warmup_period(), std::size_t(50));
    // Plain unsigned addition would wrap round to 3 here.
    CHECK_EQ(ZeroLagMacd::saturating_add(SIZE_MAX - 1, 5), SIZE_MAX);
}

TEST(stc_clamps_and_keeps_unclamped_pass) {
    Stc s = Stc::create(1, 2, 2, 1.0).value();
    std::vector<std::optional<double>> out;
    for (double x : {5.0, 4.0, 3.0, 2.0, 1.0, 2.0, 3.0, 4.0, 5.0}) out.push_back(s.update(x));
    // Expected results for the fourth to ninth inputs: 0 while the input still falls to 1, then
    // 100 once it rises.
    const double want[] = {0.0, 0.0, 100.0, 100.0, 100.0, 100.0};
    for (int i = 0; i < 6; ++i) CHECK(out[3 + i] && *out[3 + i] == want[i]);
    CHECK(s.is_ready());
    s.reset();
    CHECK(!s.is_ready() && s.macd_window.empty() && s.pass_window.empty());
    CHECK(s.first_raw == 0.0 && s.second_raw == 0.0);
}

TEST(kst_all_windows_one) {
    Kst k = Kst::create(1, 1, 1, 1, 1, 1, 1, 1, 1).value();
    CHECK(!k.update(100.0));
    auto p = k.update(110.0);
    // Each of the four changes is 10 percent, and the weights 1 + 2 + 3 + 4 make 100; a signal of
    // period 1 repeats the line.
    CHECK(p && (*p)[0] == 100.0 && (*p)[1] == 100.0);
    // The slowest part needs 30 + 15 = 45 inputs, and the signal 8 more.
    CHECK_EQ(Kst::create(10, 15, 20, 30, 10, 10, 10, 15, 9).value().warmup_period(), std::size_t(53));
}
