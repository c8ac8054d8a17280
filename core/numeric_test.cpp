#include "core/numeric.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

namespace {
constexpr double INF = std::numeric_limits<double>::infinity();
const double NaN = std::nan("");

template <class Avg>
std::vector<std::optional<double>> feed(Avg& a, std::initializer_list<double> xs) {
    std::vector<std::optional<double>> out;
    for (double x : xs) out.push_back(a.step(x));
    return out;
}
}  // namespace

TEST(exponential_average_constants_and_seed) {
    ExponentialAverage e3(3);
    CHECK_BITS(e3.alpha, 0.5);
    CHECK_BITS(e3.one_minus_alpha, 0.5);
    ExponentialAverage e14(14);
    CHECK_BITS(e14.alpha, 2.0 / 15.0);
    CHECK_BITS(e14.one_minus_alpha, 1.0 - 2.0 / 15.0);
    CHECK_BITS(e14.seed_sum, -0.0);

    auto out = feed(e3, {1, 2, 3, 4});
    CHECK(!out[0] && !out[1]);
    CHECK(out[2] && *out[2] == 2.0);
    CHECK(out[3] && *out[3] == std::fma(0.5, 4.0, 0.5 * 2.0));
    CHECK_BITS(*out[3], 3.0);

    // The step is one fused operation on the rounded product.
    ExponentialAverage e5(5);
    e5.seeded = true;
    e5.value = 0.1;
    CHECK_BITS(*e5.step(0.7), std::fma(e5.alpha, 0.7, e5.one_minus_alpha * 0.1));

    e3.reset();
    CHECK(e3.fresh() && !e3.current());
    CHECK_BITS(e3.seed_sum, -0.0);
    CHECK_BITS(e3.value, 0.0);
    CHECK_BITS(e3.alpha, 0.5);
    out = feed(e3, {1, 2, 3});
    CHECK(out[2] && *out[2] == 2.0);
}

TEST(exponential_average_period_one_and_negative_zero) {
    ExponentialAverage e(1);
    CHECK_BITS(*e.step(-0.0), -0.0);  // -0.0 + -0.0 seed
    CHECK_BITS(*e.step(5.5), 5.5);
    CHECK_BITS(*e.step(-3.25), -3.25);
    CHECK_BITS(*e.step(1e300), 1e300);
    CHECK_BITS(*e.step(-0.0), 0.0);   // fma(1, -0.0, 0.0 * 1e300) = +0.0
    ExponentialAverage neg(1);
    neg.step(-2.0);
    CHECK_BITS(*neg.step(-0.0), -0.0);  // 0.0 * -2.0 is -0.0

    // A seed of negative zeros keeps the sign where the sum starts at -0.0.
    ExponentialAverage z(3);
    auto out = feed(z, {-0.0, -0.0, -0.0});
    CHECK_BITS(*out[2], -0.0);
}

TEST(wilder_forms_round_differently) {
    // v = 2/7, x = 13/3, n = 6: the three forms give three different doubles.
    const double v = 2.0 / 7.0, x = 13.0 / 3.0;
    WilderAverageReciprocal r(6);
    CHECK_BITS(r.n_minus_1, 5.0);
    CHECK_BITS(r.recip, 1.0 / 6.0);
    r.seeded = true;
    r.value = v;
    const double rv = *r.step(x);
    CHECK_BITS(rv, std::fma(v, 5.0, x) * (1.0 / 6.0));

    WilderAveragePlain p(6);
    p.seeded = true;
    p.value = v;
    const double pv = *p.step(x);
    CHECK_BITS(pv, (x + 5.0 * v) / 6.0);

    const double dv = wilder_division_step(v, x, 6);
    CHECK_BITS(dv, std::fma(v, 5.0, x) / 6.0);

    CHECK(rv != pv && rv != dv && pv != dv);
}

TEST(wilder_seeds_and_start_values) {
    WilderAverageReciprocal r(3);
    auto out = feed(r, {1, 2, 3, 4});
    CHECK(!out[0] && !out[1]);
    CHECK_BITS(*out[2], 2.0);
    CHECK_BITS(*out[3], std::fma(2.0, 2.0, 4.0) * (1.0 / 3.0));

    WilderAveragePlain p(3);
    out = feed(p, {1, 2, 3, 4});
    CHECK(!out[1]);
    CHECK_BITS(*out[2], 2.0);
    CHECK_BITS(*out[3], (4.0 + 2.0 * 2.0) / 3.0);

    // -0.0 seeds: the reciprocal (ATR) state starts at -0.0, SMMA's plain
    // form at +0.0.
    WilderAverageReciprocal atr(2);
    out = feed(atr, {-0.0, -0.0});
    CHECK_BITS(*out[1], -0.0);
    WilderAveragePlain smma(2);
    out = feed(smma, {-0.0, -0.0});
    CHECK_BITS(*out[1], 0.0);
    WilderAveragePlain smma_neg(2, -0.0);
    out = feed(smma_neg, {-0.0, -0.0});
    CHECK_BITS(*out[1], -0.0);

    atr.reset();
    CHECK(atr.fresh());
    CHECK_BITS(atr.seed_sum, -0.0);
    smma.reset();
    CHECK(smma.fresh());
    CHECK_BITS(smma.seed_sum, 0.0);
}

TEST(wilder_sum_steps) {
    WilderSum w(3);
    auto out = feed(w, {1, 2, 3, 6});
    CHECK(!out[0] && !out[1]);
    CHECK_BITS(*out[2], 6.0);
    CHECK_BITS(*out[3], 10.0);  // 6 + (6 - 6/3)
    // Quotient, difference, sum, each rounded.
    w.value = 1.0;
    CHECK_BITS(*w.step(0.1), 0.1 + (1.0 - 1.0 / 3.0));

    WilderSum z(2);
    out = feed(z, {-0.0, -0.0});
    CHECK_BITS(*out[1], 0.0);  // seed sum starts at +0.0

    w.reset();
    CHECK(!w.seeded && w.seed_count == 0);
    CHECK_BITS(w.seed_sum, 0.0);
    out = feed(w, {1, 1, 1});
    CHECK_BITS(*out[2], 3.0);
}

TEST(true_range_cases) {
    CHECK_BITS(true_range(10.0, 9.0, std::nullopt), 1.0);
    CHECK_BITS(true_range(10.0, 9.0, 12.0), 3.0);
    CHECK_BITS(true_range(10.0, 9.0, 5.0), 5.0);
    CHECK_BITS(true_range(10.0, 9.0, 9.5), 1.0);
    // The max passes over a NaN operand.
    CHECK_BITS(max_skip_nan(NaN, 2.0), 2.0);
    CHECK_BITS(max_skip_nan(2.0, NaN), 2.0);
    CHECK_BITS(max_skip_nan(1.0, 2.0), 2.0);
    CHECK_BITS(max_skip_nan(3.0, 2.0), 3.0);
    CHECK_BITS(max_skip_nan(0.0, -0.0), -0.0);  // not greater: the second operand
}

TEST(midpoint_both_forms) {
    const double half_max = std::bit_cast<double>(UINT64_C(0x7FDFFFFFFFFFFFFF));
    CHECK_BITS(half_max, 8.988465674311579e307);
    CHECK_BITS(midpoint(2.0, 4.0), 3.0);
    CHECK_BITS(midpoint(-0.0, -0.0), -0.0);
    CHECK_BITS(midpoint(1.7e308, 1.7e308), 1.7e308);
    CHECK_BITS(midpoint(half_max, half_max), half_max);  // first form still safe
    const double big = std::nextafter(half_max, INF);
    CHECK_BITS(midpoint(big, 1.0), big * 0.5 + 0.5);
    CHECK_BITS(midpoint(1.0, 3.0000000000000004), (1.0 + 3.0000000000000004) * 0.5);
    CHECK(std::isnan(midpoint(NaN, 1.0)));
    CHECK_BITS(midpoint(-1.7e308, -1.7e308), -1.7e308);
}

TEST(anchored_moments_push_and_rebuild) {
    AnchoredMoments m(3);
    m.push(1);
    CHECK(m.anchored);
    CHECK_BITS(m.anchor, 1.0);
    m.push(2);
    CHECK_BITS(m.s1, 1.0);
    CHECK_BITS(m.s2, 1.0);
    m.push(3);  // window full: first rebuild, around the mean 2
    CHECK_BITS(m.anchor, 2.0);
    CHECK_BITS(m.s1, 0.0);
    CHECK_BITS(m.s2, 2.0);
    CHECK_EQ(m.since_rebuild, std::size_t{0});
    m.push(4);  // 1 leaves (d = -1), 4 enters (d = 2)
    CHECK_BITS(m.s1, 3.0);
    CHECK_BITS(m.s2, 5.0);
    CHECK_BITS(m.variance(), 5.0 / 3.0 - 1.0);
    CHECK_BITS(m.stddev(), std::sqrt(5.0 / 3.0 - 1.0));

    m.reset();
    CHECK(!m.anchored && m.window.empty() && m.since_rebuild == 0);
    CHECK_BITS(m.anchor, 0.0);
    CHECK_BITS(m.s1, 0.0);
    CHECK_BITS(m.s2, 0.0);
}

TEST(anchored_moments_constant_and_drifting) {
    AnchoredMoments c(4);
    for (int i = 0; i < 40; ++i) {
        c.push(7.0);
        if (c.full()) CHECK_BITS(c.variance(), 0.0);
    }
    // A level far from the first value: each rebuild moves the anchor to the
    // window mean, leaving s1 at (nearly) zero.
    AnchoredMoments d(5);
    for (int i = 0; i < 50; ++i) {
        const double x = 1e9 + 1000.0 * i + (i % 3);
        d.push(x);
        if (d.full() && d.since_rebuild == 0) {
            double sum = 0.0;
            for (std::size_t k = 0; k < 5; ++k) sum = sum + d.window[k];
            CHECK_BITS(d.anchor, sum / 5.0);
            CHECK(std::fabs(d.s1) < 1e-6);
        }
    }
    // Population variance of the last five, computed directly.
    double mean = 0.0;
    for (std::size_t k = 0; k < 5; ++k) mean += d.window[k] / 5.0;
    double var = 0.0;
    for (std::size_t k = 0; k < 5; ++k) var += (d.window[k] - mean) * (d.window[k] - mean) / 5.0;
    CHECK(std::fabs(d.variance() - var) <= 1e-9 * var);
    // A negative or NaN difference counts as zero.
    AnchoredMoments n(2);
    n.push(1);
    n.push(1);
    n.s1 = 1.0;  // mu1^2 > mu2
    CHECK_BITS(n.variance(), 0.0);
    n.s2 = NaN;
    CHECK_BITS(n.variance(), 0.0);
}

TEST(reseed_laps_value) { CHECK_EQ(RESEED_LAPS, std::size_t{16}); }

TEST(level_run_counts_equal_values_and_a_watch_holds_its_run) {
    // A fresh run's stand-in last value is 0.0, so a first 0 counts as one.
    // A watch over a window of 3 holds its run at 4: 3 marks the value that
    // made the window flat, 4 one flat for longer.
    const double xs[] = {0, 7, 7, 7, 7, 7, 8, 8};
    const std::size_t counted[] = {1, 1, 2, 3, 4, 5, 1, 2};
    const std::size_t held[] = {1, 1, 2, 3, 4, 4, 1, 2};
    LevelRun run;
    SeriesWatch w;
    for (std::size_t i = 0; i < std::size(xs); ++i) {
        CHECK(run.take(xs[i]) == counted[i]);
        w.value(xs[i], 3);
        CHECK(w.run == held[i] && w.last == xs[i]);
    }
    CHECK(w.flat(2) && !w.flat(3) && run.level_at(2) && !run.level_at(3) && run.level(1.5, 3) == 1.5);
    w.reset();
    CHECK(w.run == 0 && w.last == 0.0 && w.floor == 0.0);
}

TEST(two_value_run_follows_the_window) {
    // The run of values of at most two distinct ones that ends with the newest.
    const double xs[] = {1, 2, 1, 2, 2, 3, 2, 3, 4, 4, 4, 4, 4};
    const std::size_t want[] = {1, 2, 3, 4, 5, 3, 4, 5, 2, 3, 4, 5, 5};
    SeriesWatch w;
    TwoValueRun two;
    for (std::size_t i = 0; i < std::size(xs); ++i) {
        two.value(xs[i], w, 4);
        w.value(xs[i], 4);
        CHECK(two.run == want[i]);
    }
    // step() is value() then the watch's value(), from a fresh state (whose
    // last value is 0.0), over repeats, bounces, a NaN and capped runs.
    const double ys[] = {0.0, 0.0, 1, 2, 1, 2, 2, 3, NAN, NAN, 3, 3, 4, 4, 4, 4, 4, 4, 5, 4, 5};
    for (std::size_t n : {1, 2, 3, 4, 6}) {
        SeriesWatch wa, wb;
        TwoValueRun ta, tb;
        for (double y : ys) {
            ta.value(y, wa, n);
            wa.value(y, n);
            tb.step(y, wb, n);
            CHECK(ta.run == tb.run && std::bit_cast<std::uint64_t>(ta.other) == std::bit_cast<std::uint64_t>(tb.other));
            CHECK(wa.run == wb.run && std::bit_cast<std::uint64_t>(wa.last) == std::bit_cast<std::uint64_t>(wb.last));
        }
    }
    // found() from the column agrees with the values fed one by one.
    TwoValueRun again;
    again.found(xs + 7, 6, 4);
    CHECK(again.run == two.run && again.other == two.other);
    TwoValueRun two_of_two;
    two_of_two.run = 2;
    TwoValueRun three_of_three;
    three_of_three.run = 3;
    CHECK(!two_of_two.just_two(2) && three_of_three.just_two(3));
}

TEST(equal_inputs_answer_their_value) {
    // 92.12 fourteen times sums to 14 * 92.12 rounded; its quotient misses
    // 92.12, which the seed answers; fed the value they hold, the steps keep
    // it where the rounded forms answer a neighbour.
    double sum = -0.0;
    for (int i = 0; i < 14; ++i) sum = 92.12 + sum;
    CHECK(sum / 14.0 != 92.12);
    ExponentialAverage e(14);
    WilderAveragePlain p(14);
    WilderAverageReciprocal r(14);
    for (int i = 0; i < 14; ++i) {
        e.level_step(92.12);
        p.step(92.12);
        r.step(92.12);
    }
    CHECK_BITS(e.value, 92.12);
    CHECK_BITS(p.value, 92.12);
    CHECK_BITS(r.value, 92.12);
    // Values at which each rounded form misses (n = 14).
    const double ve = 1234.567, vp = 92.12, vr = 19.99;
    CHECK(std::fma(e.alpha, ve, e.one_minus_alpha * ve) != ve);
    CHECK((vp + 13.0 * vp) / 14.0 != vp);
    CHECK(std::fma(vr, 13.0, vr) * (1.0 / 14.0) != vr);
    e.value = ve;
    p.value = vp;
    r.value = vr;
    CHECK_BITS(*e.level_step(ve), ve);
    CHECK_BITS(*p.step(vp), vp);
    CHECK_BITS(*r.step(vr), vr);
    // A seed with one value apart is the plain mean, and so is a seed of
    // zeros, whose sum keeps its sign.
    ExponentialAverage mixed(3);
    for (double x : {92.12, 92.12, 92.13}) mixed.level_step(x);
    CHECK_BITS(mixed.value, ((92.12 + -0.0) + 92.12 + 92.13) / 3.0);
    ExponentialAverage zeros(3);
    for (double x : {-0.0, 0.0, -0.0}) zeros.level_step(x);
    CHECK_BITS(zeros.value, 0.0);
    // The plain step keeps the rounded mean; reset forgets the seed's level.
    ExponentialAverage plain(14);
    for (int i = 0; i < 14; ++i) plain.step(92.12);
    CHECK_BITS(plain.value, sum / 14.0);
    mixed.reset();
    for (double x : {0.1, 0.1, 0.1}) mixed.level_step(x);
    CHECK_BITS(mixed.value, 0.1);
    CHECK(std::isnan(column_level(std::vector<double>{1.0, 1.0, 2.0}.data(), 3)));
    CHECK_BITS(level_mean(0.3, column_level(std::vector<double>{0.1, 0.1, 0.1}.data(), 3), 3), 0.1);
}

TEST(anchored_moments_window_of_two_rebuilds_around_its_mean) {
    // Each push of a window of two rebuilds every other value: the anchor
    // is the mean (the value itself where both are equal), the sums those of
    // the deviations from it, oldest first.
    const double pairs[][2] = {{0.3, 0.1}, {92.12, 92.12}, {0.1, 0.1}, {2.5e-5, 2.6e-5}, {1e20, 100.0}};
    for (const auto& q : pairs) {
        AnchoredMoments w(2);
        w.push(7.0);
        w.push(q[1]);
        w.push(q[0]);
        w.push(q[1]);  // the fourth value: a scheduled rebuild over (q[0], q[1])
        const double mean = q[0] == q[1] ? q[1] : (q[0] + q[1]) / 2.0;
        const double e0 = q[0] - mean, e1 = q[1] - mean;
        CHECK(w.anchor == mean);
        CHECK(w.s1 == e0 + e1);
        CHECK(w.s2 == e0 * e0 + e1 * e1);
    }
}

TEST(anchored_moments_window_of_one_is_its_value) {
    // A window of one finite value: anchored on it, sums of +0.0 and a floor
    // of 0, whatever came before (a NaN or an infinity, which the window
    // holds alone until the next finite value); its variance is 0.
    const double xs[] = {3.0, 3.0, -7.0, INF, 0.1, 1e300, NaN, 2.5e-5, -2.5e-5, -INF, -INF, 92.12, 5e-324, -0.0};
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    auto check = [&](auto w) {
        for (double x : xs) {
            w.push(x);
            if (!std::isfinite(x)) continue;
            CHECK(bits(w.anchor) == bits(x));
            CHECK(bits(w.s1) == 0 && bits(w.s2) == 0 && bits(w.s3) == 0 && bits(w.s4) == 0);
            CHECK(w.watch.floor == 0.0 && !w.guard.idle && w.guard.bad_steps == 0);
            CHECK(w.variance() == 0.0);
        }
    };
    check(AnchoredPowerSums<2>(1));
    check(AnchoredPowerSums<4>(1));
}

TEST(anchored_power_sums_full_window_replaces_its_oldest_value) {
    // Small integers (and quarter means at the rebuilds): every sum is
    // exact, so between rebuilds each is that of the window's deviations
    // from the anchor, and the window holds the last values, oldest first,
    // across the ring's wrap. The period and its tolerance share are kept
    // as doubles through a copy and a reset.
    const double xs[] = {3, 9, 4, 4, 1, 7, 12, 2, 2, 2, 2, 6, 5, 11, 0, 8, 3, 3, 10, 1, 9};
    AnchoredPowerSums<4> w(4);
    CHECK_BITS(w.count, 4.0);
    CHECK_BITS(w.count_tolerance, 4.0 * SPREAD_TOLERANCE_FOURTH);
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < std::size(xs); ++i) {
            w.push(xs[i]);
            if (!w.full()) continue;
            double p[4] = {0.0, 0.0, 0.0, 0.0};
            for (std::size_t k = 0; k < 4; ++k) {
                const double v = xs[i - 3 + k];
                CHECK_BITS(w.window[k], v);
                const double d = v - w.anchor;
                p[0] += d;
                p[1] += d * d;
                p[2] += d * d * d;
                p[3] += d * d * d * d;
            }
            CHECK_BITS(w.s1, p[0]);
            CHECK_BITS(w.s2, p[1]);
            CHECK_BITS(w.s3, p[2]);
            CHECK_BITS(w.s4, p[3]);
        }
        w.reset();
        CHECK(w.window.empty());
        CHECK_BITS(w.count, 4.0);
        CHECK_BITS(w.count_tolerance, 4.0 * SPREAD_TOLERANCE_FOURTH);
        w = AnchoredPowerSums<4>(w);
    }
    const AnchoredMoments m(7);
    CHECK_BITS(m.count, 7.0);
    CHECK_BITS(m.count_tolerance, 7.0 * SPREAD_TOLERANCE_SQUARES);
}

TEST(anchored_moments_sum_again_where_an_overflowing_burst_leaves) {
    // Ordinary values, a burst whose squares pass the largest double, then
    // ordinary values again: while a burst value is in the window beside an
    // ordinary one the sums are not finite, and on the step the last one leaves and every step
    // after, the variance is that of the window's values by the textbook
    // formula. A value that is not finite is refused, changing nothing; an
    // infinite value fed to push_burst() (a difference that overflowed)
    // heals the same way.
    struct Burst {
        std::vector<double> values;  // from step 30 on; NaN: an ordinary value
        bool pushed;                 // fed through burst() and push(), not accept()
    };
    const Burst bursts[] = {
        {{1e308, 1e308, 1e308}, false},
        {{-1e308, -1e308, -1e308}, false},
        {{1.7e308}, false},
        {{1e308, NaN, NaN, -1e308}, false},  // the second restarts the count
        {{INF}, true},
    };
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{20}}) {
        for (const Burst& b : bursts) {
            std::vector<double> xs;
            for (int i = 0; i < 30; ++i) xs.push_back(100.0 + std::sin(0.7 * i) * 3.0);
            std::size_t last = 0;  // the step of the last burst value
            for (const double v : b.values) {
                if (!std::isnan(v)) last = xs.size();
                xs.push_back(std::isnan(v) ? 99.0 + 0.25 * static_cast<double>(xs.size() % 5) : v);
            }
            for (int i = 0; i < 3 * static_cast<int>(n) + 10; ++i) xs.push_back(101.0 + std::cos(1.1 * i) * 2.0);
            // The population variance of the n values ending at k.
            const auto reference = [&](std::size_t k) {
                long double m = 0;
                for (std::size_t i = k + 1 - n; i <= k; ++i) m += xs[i];
                m /= n;
                long double v = 0;
                for (std::size_t i = k + 1 - n; i <= k; ++i) v += (xs[i] - m) * (xs[i] - m);
                return static_cast<double>(v / n);
            };
            AnchoredMoments w(n);
            for (std::size_t k = 0; k < xs.size(); ++k) {
                if (b.pushed && std::isinf(xs[k])) {
                    CHECK(!w.accept(xs[k]));
                    w.push_burst(xs[k]);
                } else {
                    CHECK(w.accept(xs[k]));
                }
                if (k == 40) {  // a NaN is refused: the sums stay as they are
                    const double s1 = w.s1, s2 = w.s2;
                    CHECK(!w.accept(NaN));
                    CHECK_BITS(w.s1, s1);
                    CHECK_BITS(w.s2, s2);
                }
                // A burst value in the window beside an ordinary one.
                bool huge = false, plain = false;
                for (std::size_t i = k + 1 >= n ? k + 1 - n : 0; i <= k; ++i) {
                    const bool h = !(std::fabs(xs[i]) < 1e300);
                    huge = huge || h;
                    plain = plain || !h;
                }
                if (huge && plain) CHECK(!w.sums_finite());
                if (k >= last + n) {
                    const double want = reference(k);
                    CHECK(std::fabs(w.variance() - want) <= 1e-9 * want);
                }
            }
        }
    }
}
