// The co-moment window with its correlation readout, PearsonCorrelation,
// and the two rank correlations.
#include "core/blocks/co_moment_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "core/indicators/pairs/pair_changes.hpp"
#include "core/indicators/statistics/kendall_tau.hpp"
#include "core/indicators/statistics/pearson_correlation.hpp"
#include "core/indicators/statistics/spearman_correlation.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(pearson_reference_values) {
    PearsonCorrelation p = PearsonCorrelation::create(3).value();
    // b's window 4, 5, 4 holds two values: the sums are recomputed about
    // the means 3 and 13 / 3 there, and the covariance of (3, 5), (4, 4),
    // (5, 5) comes out exactly 0 (deviations -1, 0, 1 against 1/3, -2/3, 1/3).
    CHECK_ANSWERS(feed_pairs(p, {{1, 2}, {2, 4}, {3, 5}, {4, 4}, {5, 5}}), none, none, 0.9819805060619659, 0.0,
                  0.0);
    CHECK_BITS(p.w.anchor_a, 3.0);
    CHECK_BITS(p.w.anchor_b, 4.333333333333333);
    CHECK_ANSWERS(feed_pairs(p, {{6, 7}}), 0.9819805060619659);
    CHECK_BITS(p.w.anchor_a, 5.0);
    CHECK_BITS(p.w.anchor_b, 5.333333333333333);
    PearsonCorrelation two = PearsonCorrelation::create(2).value();
    CHECK_ANSWERS(feed_pairs(two, {{1, 5}, {2, 4}, {2, 9}, {3, 9}}), none, -1.0, 0.0, 0.0);
}

TEST(pearson_skips_non_finite_pairs_and_resets) {
    PearsonCorrelation a = PearsonCorrelation::create(3).value();
    PearsonCorrelation b = PearsonCorrelation::create(3).value();
    const Answers dirty = feed_pairs(a, {{1, 2}, {NaN, 1}, {2, 4}, {3, Inf}, {3, 5}, {4, 4}});
    const Answers clean = feed_pairs(b, {{1, 2}, {2, 4}, {3, 5}, {4, 4}});
    CHECK_ANSWERS(Answers({dirty[0], dirty[2], dirty[4], dirty[5]}), clean[0], clean[1], clean[2], clean[3]);
    CHECK(!dirty[1] && !dirty[3]);
    a.reset();
    CHECK(!a.is_ready() && a.w.size() == 0 && !a.w.anchor_set);
    CHECK_ANSWERS(feed_pairs(a, {{1, 2}, {2, 4}, {3, 5}, {4, 4}}), clean[0], clean[1], clean[2], clean[3]);
    CHECK(PearsonCorrelation::create(1).error() ==
          CoreError::invalid_period("pearson correlation needs period >= 2"));
    CHECK(PearsonCorrelation::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}

TEST(correlation_readout_survives_huge_and_tiny_variances) {
    // Variances near 1e200 overflow their product; near 1e-170 it underflows.
    PearsonCorrelation p = PearsonCorrelation::create(4).value();
    Answers a = feed_pairs(p, {{1e100, -3e100}, {2e100, -6e100}, {4e100, -12e100}, {3e100, -9e100}});
    CHECK(std::fabs(*a[3] + 1.0) < 1e-12);
    PearsonCorrelation q = PearsonCorrelation::create(3).value();
    a = feed_pairs(q, {{1e-85, 2e-85}, {2e-85, 5e-85}, {3e-85, 6e-85}});
    CHECK(std::fabs(*a[2] - 0.9607689228305228) < 1e-12);  // corr of (1, 2, 3) and (2, 5, 6)
    // Ordinary variances keep the root of the product: the same bits.
    const double n = 3.0, sa = 1.0, sb = 2.0, saa = 5.0, sbb = 9.0, sab = 6.0;
    const double ma = sa / n, mb = sb / n, va = saa / n - ma * ma, vb = sbb / n - mb * mb;
    CHECK_BITS(correlation_readout(sa, sb, saa, sbb, sab, n), (sab / n - mb * ma) / std::sqrt(vb * va));
    CHECK_BITS(correlation_readout(1, 1, 0.3333333, 5, 1, 3), 0.0);  // a negative variance is a zero one
}

TEST(co_moment_guard_flat_recovered_and_overflowing_windows) {
    // x goes flat while y keeps moving: exactly 0.0, not residue.
    PearsonCorrelation p = PearsonCorrelation::create(5).value();
    Answers a = feed_pairs(p, {{3.7, 1}, {1.1, 2}, {9.2, 7}, {4.4, 1}, {0.3, 5}, {2.9, 2}, {7.7, 8}, {2.5, 1},
                               {2.5, 3}, {2.5, 9}, {2.5, 4}, {2.5, 6}, {2.5, 2}});
    CHECK_BITS(*a[11], 0.0);
    CHECK_BITS(*a[12], 0.0);
    // An outlier pair that left between scheduled rebuilds (5th, 10th, 15th).
    PearsonCorrelation q = PearsonCorrelation::create(5).value();
    a = feed_pairs(q, {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 5}, {1e12, -1e12}, {7, 7}, {8, 8}, {9, 9}, {10, 10},
                       {11, 11}, {12, 12}, {13, 13}, {14, 14}});
    for (std::size_t k = 10; k < 14; ++k) CHECK_BITS(*a[k], 1.0);
    // A pair whose square overflows heals when it leaves (9th), before the
    // next scheduled rebuild (12th).
    PearsonCorrelation r = PearsonCorrelation::create(4).value();
    a = feed_pairs(r, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {1e200, 1}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}});
    CHECK(r.w.since_rebuild != 0);
    for (std::size_t k = 8; k < 10; ++k) CHECK_BITS(*a[k], 1.0);
}

TEST(rank_correlation_reference_values) {
    SpearmanCorrelation s = SpearmanCorrelation::create(3).value();
    KendallTau k = KendallTau::create(3).value();
    const std::initializer_list<std::pair<double, double>> ps = {{1, 2}, {2, 4}, {3, 5}, {4, 4}, {5, 5}};
    CHECK_ANSWERS(feed_pairs(s, ps), none, none, 1.0, 0.0, 0.0);
    CHECK_ANSWERS(feed_pairs(k, ps), none, none, 1.0, 0.0, 0.0);
    SpearmanCorrelation s4 = SpearmanCorrelation::create(4).value();
    KendallTau k4 = KendallTau::create(4).value();
    const std::initializer_list<std::pair<double, double>> tied = {{1, 1}, {2, 3}, {2, 2}, {3, 4}};
    CHECK_ANSWERS(feed_pairs(s4, tied), none, none, none, 0.9486832980505138);
    CHECK_ANSWERS(feed_pairs(k4, tied), none, none, none, 0.9128709291752769);
    CHECK(k4.concordant == 5 && k4.discordant == 0 && k4.ties_x == 1 && k4.ties_y == 0);
}

TEST(rank_correlation_ties_flat_windows_and_reset) {
    // -0.0 and 0.0 tie; a constant x answers 0.0.
    SpearmanCorrelation s = SpearmanCorrelation::create(3).value();
    SpearmanCorrelation t = SpearmanCorrelation::create(3).value();
    CHECK_ANSWERS(feed_pairs(s, {{-0.0, 1}, {0.0, 2}, {1, 3}}), none, none, feed_pairs(t, {{0, 1}, {0, 2}, {1, 3}})[2]);
    KendallTau z = KendallTau::create(3).value();
    CHECK_ANSWERS(feed_pairs(z, {{-0.0, 1}, {0.0, 2}, {1, 3}}), none, none, 0.8164965809277261);
    SpearmanCorrelation f = SpearmanCorrelation::create(3).value();
    KendallTau g = KendallTau::create(3).value();
    CHECK_ANSWERS(feed_pairs(f, {{7, 1}, {7, 5}, {7, 2}}), none, none, 0.0);
    CHECK_ANSWERS(feed_pairs(g, {{7, 1}, {7, 5}, {7, 2}}), none, none, 0.0);
    // A skipped pair keeps the last value; reset forgets it.
    CHECK(!g.update(NaN, 1) && g.value() && *g.value() == 0.0 && g.is_ready());
    g.reset();
    CHECK(!g.is_ready() && !g.value() && g.ties_x == 0);
    // The counts follow the pairs that leave: the same as a fresh window.
    KendallTau long_run = KendallTau::create(4).value();
    feed_pairs(long_run, {{5, 1}, {3, 3}, {1, 2}, {4, 4}, {2, 2}, {2, 6}, {7, 1}});
    KendallTau fresh = KendallTau::create(4).value();
    feed_pairs(fresh, {{4, 4}, {2, 2}, {2, 6}, {7, 1}});
    CHECK(long_run.concordant == fresh.concordant && long_run.discordant == fresh.discordant &&
          long_run.ties_x == fresh.ties_x && long_run.ties_y == fresh.ties_y);
    CHECK(SpearmanCorrelation::create(1).error() ==
          CoreError::invalid_period("spearman correlation needs period >= 2"));
    CHECK(KendallTau::create(0).error() == CoreError::invalid_period("Kendall tau needs period >= 2"));
    CHECK(KendallTau::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}

namespace {
using Cols = std::array<std::span<const double>, 2>;
std::vector<double> pair_walk(std::size_t n, double phase) {
    std::vector<double> x;
    double v = 50.0;
    for (std::size_t i = 0; i < n; ++i) x.push_back(v += std::sin(phase + 0.9 * static_cast<double>(i * i % 61)));
    return x;
}
std::vector<double> exact_pearson(PearsonCorrelation& p, const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out;
    for (std::size_t i = 0; i < a.size(); ++i) out.push_back(p.update(a[i], b[i]).value_or(NaN));
    return out;
}
std::vector<double> fast_pearson(PearsonCorrelation& p, const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out(a.size(), -7.0);
    p.batch_fast(Cols{std::span<const double>(a), std::span<const double>(b)}, out.data(), out.size());
    return out;
}
bool close_values(const std::vector<double>& a, const std::vector<double>& b, bool exact) {
    bool ok = a.size() == b.size();
    for (std::size_t i = 0; ok && i < a.size(); ++i)
        ok = (std::isnan(a[i]) && std::isnan(b[i])) || (exact ? same_bits(a[i], b[i]) : std::fabs(a[i] - b[i]) <= 1e-12);
    return ok;
}
}  // namespace

TEST(pearson_batch_fast_follows_batch_and_leaves_a_fresh_tail_state) {
    for (std::size_t p : {2, 3, 15, 16, 20}) {
        for (std::size_t n : {p, 2 * p, 17 * p + 3, std::size_t{2000}}) {
            const auto a = pair_walk(n, 0.0), b = pair_walk(n, 1.0);
            PearsonCorrelation f = PearsonCorrelation::create(p).value(), e = PearsonCorrelation::create(p).value();
            const auto got = fast_pearson(f, a, b);
            CHECK(close_values(got, exact_pearson(e, a, b), false));
            PearsonCorrelation tail = PearsonCorrelation::create(p).value();
            for (std::size_t i = n - p; i < n; ++i) tail.update(a[i], b[i]);
            CHECK(f.is_ready() && same_bits(f.w.anchor_a, tail.w.anchor_a) && same_bits(f.w.sab, tail.w.sab));
            const auto c = pair_walk(40, 2.0), d = pair_walk(40, 3.0);
            CHECK(close_values(exact_pearson(f, c, d), exact_pearson(tail, c, d), true));
        }
    }
}

TEST(pearson_batch_fast_takes_the_exact_path_when_ineligible) {
    const auto a = pair_walk(200, 0.0), b = pair_walk(200, 1.0);
    struct Case {
        std::vector<double> a, b;
        bool held;
    };
    std::vector<Case> cases = {{a, b, true}, {a, b, false}, {a, b, false}, {{1, 2}, {3, 5}, false}};
    cases[1].b[77] = NaN;
    cases[2].a[150] = 1e101;
    for (Case& c : cases) {
        PearsonCorrelation f = PearsonCorrelation::create(3).value(), e = PearsonCorrelation::create(3).value();
        if (c.held) {
            f.update(1.0, 2.0);
            e.update(1.0, 2.0);
        }
        CHECK(close_values(fast_pearson(f, c.a, c.b), exact_pearson(e, c.a, c.b), true));
        CHECK(f.w.size() == e.w.size() && f.w.since_rebuild == e.w.since_rebuild && same_bits(f.w.sab, e.w.sab));
    }
    // Exactly `period` pairs: one answer, the object ready.
    PearsonCorrelation f = PearsonCorrelation::create(3).value();
    const auto out = fast_pearson(f, {1, 2, 3}, {2, 4, 5});
    CHECK(std::isnan(out[0]) && std::isnan(out[1]) && std::fabs(out[2] - 0.9819805060619659) < 1e-15 && f.is_ready());
    // 1e100-magnitude series still correlate through the kernel.
    std::vector<double> x(40), y(40);
    for (std::size_t i = 0; i < 40; ++i) {
        x[i] = 1e99 * static_cast<double>((i * 7) % 10);
        y[i] = 3e99 - 0.5 * x[i];
    }
    x[3] = 1e100;
    y[3] = 3e99 - 5e99;
    PearsonCorrelation g = PearsonCorrelation::create(6).value();
    const auto big = fast_pearson(g, x, y);
    for (std::size_t i = 5; i < 40; ++i) CHECK(std::fabs(big[i] + 1.0) < 1e-12);
}

TEST(near_flat_tail_after_a_walk_answers_as_a_fresh_window) {
    // A walk near 5,555 in cents, then both series cycling +0, +0.01, +0.03
    // about their last values: once the window holds only the tail, the
    // correlation is 1 but for the rounding of the tail itself, as a fresh
    // object fed the tail answers (the walk's residue left 3e-12); the batch
    // road (the lap kernel where it may) answers what update does.
    const std::size_t p = 17, walk = 300, n = walk + 120;
    std::vector<double> a(n), b(n);
    for (std::size_t i = 0; i < walk; ++i) {
        const double t = static_cast<double>(i);
        a[i] = std::round((5555.0 + 3.0 * std::sin(0.37 * t) + 0.011 * t) * 100.0) / 100.0;
        b[i] = std::round((5555.0 + 2.0 * std::cos(0.23 * t) - 0.007 * t) * 100.0) / 100.0;
    }
    const double cycle[3] = {0.0, 0.01, 0.03};
    for (std::size_t i = walk; i < n; ++i) {
        a[i] = a[walk - 1] + cycle[(i - walk) % 3];
        b[i] = b[walk - 1] + cycle[(i - walk) % 3];
    }
    PearsonCorrelation s = PearsonCorrelation::create(p).value(), fresh = PearsonCorrelation::create(p).value();
    PearsonCorrelation col = PearsonCorrelation::create(p).value();
    std::vector<double> out(n);
    col.batch({std::span<const double>(a), std::span<const double>(b)}, out.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<double> v = s.update(a[i], b[i]);
        CHECK(v ? same_bits(*v, out[i]) : std::isnan(out[i]));
        if (i < walk) continue;
        const std::optional<double> f = fresh.update(a[i], b[i]);
        if (i >= walk + p - 1) {
            CHECK(v && f && std::fabs(*f - 1.0) <= 1e-15);
            CHECK(std::fabs(*v - *f) <= 1e-15);
        }
    }
}

TEST(co_moment_window_of_two_rebuilds_around_its_means) {
    // A window of two pairs rebuilds every other push: each anchor is its
    // series' mean (the value itself where both are equal), the sums those
    // of the deviations from it, oldest first.
    const double pairs[][4] = {{0.3, 0.1, 5.0, 4.0},
                               {92.12, 92.12, 0.1, 0.3},
                               {0.1, 0.1, 92.12, 92.12},
                               {2.5e-5, 2.6e-5, 1e11, 1.5e11},
                               {1e20, 100.0, -3.0, 3.0}};
    for (const auto& q : pairs) {
        AnchoredCoMoments w(2);
        w.push(7.0, 8.0);
        w.push(q[1], q[3]);
        w.push(q[0], q[2]);
        w.push(q[1], q[3]);  // the fourth pair: a scheduled rebuild over the last two
        const double ka = q[0] == q[1] ? q[1] : (q[0] + q[1]) / 2.0;
        const double kb = q[2] == q[3] ? q[3] : (q[2] + q[3]) / 2.0;
        const double a0 = q[0] - ka, a1 = q[1] - ka, b0 = q[2] - kb, b1 = q[3] - kb;
        CHECK(w.anchor_a == ka);
        CHECK(w.anchor_b == kb);
        CHECK(w.sa == a0 + a1);
        CHECK(w.sb == b0 + b1);
        CHECK(w.saa == a0 * a0 + a1 * a1);
        CHECK(w.sbb == b0 * b0 + b1 * b1);
        CHECK(w.sab == b0 * a0 + b1 * a1);
    }
}

TEST(co_moment_window_of_three_rebuilds_around_its_means) {
    // The same for a window of three, rebuilt every third push (a cents grid
    // makes one often off the schedule too).
    const double triples[][6] = {{20.01, 20.02, 20.01, 5.0, 4.0, 5.5},
                                 {92.12, 92.12, 92.12, 0.1, 0.3, 0.2},
                                 {0.1, 0.1, 0.2, 92.12, 92.12, 92.12},
                                 {2.5e-5, 2.6e-5, 2.4e-5, 1e11, 1.5e11, 1.2e11}};
    for (const auto& q : triples) {
        AnchoredCoMoments w(3);
        for (double v : {7.0, 9.0, 8.0}) w.push(v, v + 1.0);
        for (int i = 0; i < 3; ++i) w.push(q[i], q[3 + i]);  // the sixth pair: a scheduled rebuild
        auto mean = [](const double* v) {
            return v[0] == v[1] && v[1] == v[2] ? v[2] : ((v[0] + v[1]) + v[2]) / 3.0;
        };
        const double ka = mean(q), kb = mean(q + 3);
        double a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = q[i] - ka;
            b[i] = q[3 + i] - kb;
        }
        CHECK(w.anchor_a == ka);
        CHECK(w.anchor_b == kb);
        CHECK(w.sa == (a[0] + a[1]) + a[2]);
        CHECK(w.sb == (b[0] + b[1]) + b[2]);
        CHECK(w.saa == (a[0] * a[0] + a[1] * a[1]) + a[2] * a[2]);
        CHECK(w.sbb == (b[0] * b[0] + b[1] * b[1]) + b[2] * b[2]);
        CHECK(w.sab == (b[0] * a[0] + b[1] * a[1]) + b[2] * a[2]);
    }
}

// Sums of squares and products of the deviations from the means of the n
// pairs of v ending at k, in long double: the textbook formulas' reference.
struct CentredSums {
    long double aa, bb, ab;
};
static CentredSums centred_sums(const std::vector<std::array<double, 2>>& v, std::size_t k, std::size_t n) {
    long double ma = 0, mb = 0;
    for (std::size_t i = k + 1 - n; i <= k; ++i) {
        ma += v[i][0];
        mb += v[i][1];
    }
    ma /= n;
    mb /= n;
    CentredSums c{0, 0, 0};
    for (std::size_t i = k + 1 - n; i <= k; ++i) {
        c.aa += (v[i][0] - ma) * (v[i][0] - ma);
        c.bb += (v[i][1] - mb) * (v[i][1] - mb);
        c.ab += (v[i][0] - ma) * (v[i][1] - mb);
    }
    return c;
}

TEST(co_moments_sum_again_where_an_overflowing_burst_leaves) {
    // Three pairs whose a is 1e308 (squares and products past the largest
    // double), then ordinary pairs: on the step the last of them leaves,
    // and on every step after, the correlation is that of the window's pairs
    // by the textbook formula.
    const std::size_t n = 6;
    AnchoredCoMoments w(n);
    std::vector<std::array<double, 2>> pairs;
    for (int i = 0; i < 20; ++i) pairs.push_back({100.0 + std::sin(0.7 * i) * 3.0, 50.0 + std::cos(0.3 * i) * 2.0});
    for (int i = 0; i < 3; ++i) pairs.push_back({1e308, 50.0 + i});
    for (int i = 0; i < 15; ++i) pairs.push_back({101.0 + std::cos(1.1 * i) * 2.0, 49.0 + std::sin(0.9 * i)});
    // The correlation of the n pairs ending at k.
    const auto reference = [&](std::size_t k) {
        const CentredSums c = centred_sums(pairs, k, n);
        return static_cast<double>(c.ab / std::sqrt(c.aa * c.bb));
    };
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        CHECK(w.push(pairs[k][0], pairs[k][1]));
        if (k >= 20 && k < 22 + n) CHECK(!std::isfinite(w.saa));  // the burst is in the window
        if (k >= 22 + n) CHECK(std::fabs(w.correlation() - reference(k)) <= 1e-9 * std::fabs(reference(k)));
    }
}

TEST(co_moments_answer_as_a_fresh_window_from_the_first_row_after_a_burst) {
    // Bursts of finite values whose squares and products pass the largest
    // double, in either series, at every phase of the rebuild schedule: from
    // the first step whose window holds none of them on, the pair window's
    // covariance, correlation and slope on b, and the covariance of the
    // change window (the terms of the burst's changes past 2^510), are those
    // of the window's values by the textbook formulas in long double.
    struct Burst {
        const char* what;
        std::vector<double> run;
    };
    const std::array<Burst, 4> bursts{{{"1e308 x3", {1e308, 1e308, 1e308}},
                                       {"-1e308 x3", {-1e308, -1e308, -1e308}},
                                       {"1.7e308", {1.7e308}},
                                       {"1e308, 100, -1e308", {1e308, 100.0, -1e308}}}};
    // Population covariance, correlation and slope of a on b of rows
    // k + 1 - n .. k of (a, b), with tolerances at 1e-9 of their scales.
    struct Moments {
        double cov, corr, slope, cov_tol, slope_tol;
    };
    const auto reference = [](const std::vector<std::array<double, 2>>& v, std::size_t k, std::size_t n) {
        const CentredSums c = centred_sums(v, k, n);
        const long double vaa = c.aa, vbb = c.bb, vab = c.ab;
        return Moments{static_cast<double>(vab / n), static_cast<double>(vab / std::sqrt(vaa * vbb)),
                       static_cast<double>(vab / vbb), static_cast<double>(1e-9L * std::sqrt(vaa * vbb) / n),
                       static_cast<double>(1e-9L * std::sqrt(vaa / vbb))};
    };
    for (const std::size_t n : {2, 3, 5, 20})
        for (const Burst& burst : bursts)
            for (const int col : {0, 1})
                for (std::size_t phase = 0; phase <= std::min<std::size_t>(n, 5); ++phase) {
                    const std::size_t from = 30 + phase, last = from + burst.run.size() - 1;
                    std::vector<std::array<double, 2>> rows;
                    for (std::size_t i = 0; i < last + 2 * n + 8; ++i)
                        rows.push_back({100.0 + std::sin(0.7 * i) * 3.0 + 0.01 * i, 50.0 + std::cos(0.3 * i) * 2.0});
                    for (std::size_t j = 0; j < burst.run.size(); ++j) rows[from + j][col] = burst.run[j];
                    std::vector<std::array<double, 2>> changes{{0.0, 0.0}};
                    for (std::size_t i = 1; i < rows.size(); ++i)
                        changes.push_back({rows[i][0] - rows[i - 1][0], rows[i][1] - rows[i - 1][1]});
                    AnchoredCoMoments w(n);
                    PairChanges c(n);
                    for (std::size_t k = 0; k < rows.size(); ++k) {
                        CHECK(w.push(rows[k][0], rows[k][1]));
                        c.push(rows[k][0], rows[k][1]);
                        // The pair window clears the burst n rows after its
                        // last row, the change window one row later.
                        if (k >= last + n) {
                            const Moments m = reference(rows, k, n);
                            const bool ok = std::fabs(w.covariance() - m.cov) <= m.cov_tol &&
                                            std::fabs(w.correlation() - m.corr) <= 1e-9 &&
                                            std::fabs(w.covariance() / w.variance_b() - m.slope) <= m.slope_tol;
                            if (!ok)
                                std::printf("pairs, period %zu, %s in column %d from row %zu: row %zu off\n", n,
                                            burst.what, col, from, k);
                            CHECK(ok);
                        }
                        if (k >= last + n + 1) {
                            const Moments m = reference(changes, k, n);
                            const bool ok = std::fabs(c.w.covariance() - m.cov) <= m.cov_tol;
                            if (!ok)
                                std::printf("changes, period %zu, %s in column %d from row %zu: row %zu off\n", n,
                                            burst.what, col, from, k);
                            CHECK(ok);
                        }
                    }
                }
}
