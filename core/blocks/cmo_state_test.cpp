#include "core/blocks/cmo_state.hpp"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
const double NaN = std::nan("");
constexpr double INF = std::numeric_limits<double>::infinity();

std::vector<std::optional<double>> run(CmoState& s, std::initializer_list<double> xs) {
    std::vector<std::optional<double>> out;
    for (double x : xs) out.push_back(cmo_step(s, x));
    return out;
}
}  // namespace

TEST(cmo_small_windows) {
    struct Case {
        std::size_t n;
        std::initializer_list<double> xs;
        double first;  // the value at the (n + 1)-th input
    };
    const Case cases[] = {
        {2, {10, 11, 12}, 100.0},   // two gains
        {2, {10, 11, 10}, 0.0},     // one gain, one loss
        {2, {12, 11, 10}, -100.0},  // two losses
        {3, {5, 5, 5, 5}, 0.0},     // flat window: t == 0
        {1, {1, 3}, 100.0},
        {3, {1, 2, 4, 3}, ((3.0 - 1.0) * 100.0) / 4.0},
    };
    for (const Case& c : cases) {
        CmoState s(c.n);
        auto out = run(s, c.xs);
        for (std::size_t i = 0; i + 1 < out.size(); ++i) CHECK(!out[i]);
        CHECK(out.back() && *out.back() == c.first);
        CHECK(s.ready() && *s.last == c.first);
    }
}

TEST(cmo_constant_series_and_window_slide) {
    CmoState s(3);
    for (int i = 0; i < 20; ++i) {
        std::optional<double> v = cmo_step(s, 4.0);
        if (i < 3) CHECK(!v);
        else CHECK_BITS(*v, 0.0);
    }
    // Window slides: changes +1, +1, -1, -1 with n = 2.
    CmoState w(2);
    auto out = run(w, {0, 1, 2, 1, 0});
    CHECK_BITS(*out[2], 100.0);
    CHECK_BITS(*out[3], 0.0);
    CHECK_BITS(*out[4], -100.0);
    // A zero change of either sign adds +0.0 to both sums.
    CmoState z(1);
    run(z, {-0.0, 0.0});
    CHECK_BITS(z.gain_sum, 0.0);
    CHECK_BITS(z.loss_sum, 0.0);
}

TEST(cmo_skips_non_finite) {
    CmoState s(3);
    auto out = run(s, {1, NaN, 2, 3, 4});
    for (int i = 0; i < 4; ++i) CHECK(!out[i]);
    CHECK(out[4] && *out[4] == 100.0);
    // Ready: a NaN answers nothing and the next change is measured from 4.
    CHECK(!cmo_step(s, INF));
    CHECK(*s.last == 100.0 && *s.prev == 4.0);
    CHECK_BITS(*cmo_step(s, 3.0), ((2.0 - 1.0) * 100.0) / 3.0);
}

TEST(cmo_sums_forget_a_spike_that_has_left) {
    // gains 1e17 and 1: the 1 is lost in the running sum while 1e17 is in;
    // 1e17 leaving a sum below 2^-16 of it re-sums the window at once, so
    // the window (gain 1, loss 1) answers 0, as a fresh object does.
    CmoState s(2);
    auto out = run(s, {-1e17, 0, 1, 0});
    CHECK_BITS(*out[2], 100.0);
    CHECK_BITS(s.gain_sum, 1.0);
    CHECK_BITS(s.loss_sum, 1.0);
    CHECK_BITS(*out[3], 0.0);
    // A window of one keeps its sums: nothing of the rest can have drifted.
    CmoState one(1);
    auto o1 = run(one, {-1e17, 0, 1, 0});
    CHECK_BITS(*o1[2], 100.0);
    CHECK_BITS(*o1[3], -100.0);
}

TEST(cmo_recovers_after_overflowing_change_leaves) {
    CmoState s(2);
    auto out = run(s, {-1.7e308, 1.7e308, 1.7e308});  // change overflows to +inf
    CHECK(std::isnan(*out[2]));
    // The infinite gain leaves with the fourth input; the sums are finite again.
    CHECK_BITS(*cmo_step(s, 1.7e308), 0.0);
    CHECK_BITS(s.gain_sum, 0.0);
    CHECK_BITS(s.loss_sum, 0.0);
    CHECK_BITS(*cmo_step(s, std::nextafter(1.7e308, 0.0)), -100.0);
    CHECK_BITS(*cmo_step(s, 1.7e308), 0.0);

    // Several overflowing changes: healed at most a lap after the last leaves.
    CmoState m(3);
    run(m, {0, 1.7e308, -1.7e308, 1.7e308});
    std::optional<double> v;
    int steps = 0;
    do {
        v = cmo_step(m, 5.0);
        ++steps;
    } while (!(v && std::isfinite(*v)) && steps < 10);
    CHECK(steps <= 6);
    // The first finite answer is that of a window whose one move is the
    // fall of 1.7e308 to 5: only losses, so -100 by the rule (the plain
    // quotient's multiply by 100 overflowed there); then the flat window.
    CHECK_BITS(*v, -100.0);
    CHECK_BITS(m.gain_sum, 0.0);
    CHECK_BITS(m.loss_sum, 1.7e308 - 5.0);
    CHECK_BITS(*cmo_step(m, 5.0), 0.0);
    CHECK_BITS(*cmo_step(m, 6.0), 100.0);
}

TEST(cmo_reset_returns_to_fresh) {
    CmoState s(2);
    run(s, {1, 5, 2, 8});
    s.reset();
    CHECK(!s.prev && !s.last && s.pairs.empty());
    CHECK_BITS(s.gain_sum, 0.0);
    CHECK_BITS(s.loss_sum, 0.0);
    CHECK_EQ(s.period, std::size_t{2});
    CHECK(!cmo_step(s, 10));  // only sets the reference price again
    CHECK(!cmo_step(s, 11));
    CHECK_BITS(*cmo_step(s, 12), 100.0);
}

// A window of changes that are all zero sums to exactly zero, whatever the
// running sums kept: the gains 7.79 and 2.35 added and taken away again need
// not come back to 0. The windows below answer 0.0 once only zero changes are
// held; a window with losses and no gains has a gain sum of exactly zero.
TEST(cmo_window_without_changes_answers_zero) {
    struct Case {
        std::size_t n;
        std::initializer_list<double> xs;
    };
    const Case cases[] = {
        {2, {2.2, 9.99, 12.34, 12.34, 12.34, 12.34}},
        {2, {9.99, 3.3, 0.1, 0.1, 0.1, 0.1}},
        {3, {0.7, 3.3, 9.99, 9.99, 9.99, 9.99, 9.99}},
    };
    for (const Case& c : cases) {
        CmoState s(c.n);
        auto out = run(s, c.xs);
        CHECK_BITS(*out.back(), 0.0);
        CHECK_BITS(s.gain_sum, 0.0);
        CHECK_BITS(s.loss_sum, 0.0);
        CHECK(s.without_gains() && s.without_losses());
    }
    // Gains, then losses only.
    CmoState d(2);
    auto out = run(d, {2.2, 9.99, 12.34, 11.0, 10.0});
    CHECK_BITS(d.gain_sum, 0.0);
    CHECK_BITS(*out.back(), ((0.0 - d.loss_sum) * 100.0) / d.loss_sum);
}

// A window holds a gain until that gain's change leaves it: with period 3 the
// rise from 10 to 11 is in the windows of the next two changes and gone at
// the third; the changes without a gain after it count up to the period.
TEST(cmo_window_has_gains_until_its_last_gain_leaves) {
    CmoState s(3);
    auto out = run(s, {10.0, 11.0, 11.0, 11.0});
    CHECK_BITS(*out.back(), 100.0);  // +1, 0, 0
    CHECK(!s.without_gains() && s.without_losses());
    CHECK_EQ(s.gainless, std::size_t{2});
    out = run(s, {11.0});  // 0, 0, 0
    CHECK_BITS(*out.back(), 0.0);
    CHECK(s.without_gains());
    out = run(s, {11.0, 11.0, 10.5});  // 0, 0, -0.5
    CHECK_EQ(s.gainless, std::size_t{3});
    CHECK_BITS(*out.back(), -100.0);
    out = run(s, {10.75});  // 0, -0.5, +0.25
    CHECK_EQ(s.gainless, std::size_t{0});
    CHECK_EQ(s.lossless, std::size_t{1});
    CHECK_BITS(*out.back(), ((0.25 - 0.5) * 100.0) / (0.25 + 0.5));
    s.reset();
    CHECK_EQ(s.gainless + s.lossless, std::size_t{0});
}
