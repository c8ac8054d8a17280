// TreynorRatio and Alpha over the asset/benchmark co-moment window.
#include "core/indicators/risk/capm_moments.hpp"

#include <cmath>

#include "core/indicators/risk/alpha.hpp"
#include "core/indicators/risk/treynor_ratio.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

namespace {
bool near(std::optional<double> got, double want) { return got && std::fabs(*got - want) < 1e-12; }
}  // namespace

TEST(treynor_and_alpha_with_beta_two) {
    // asset = 2 * benchmark + 0.001: beta 2, mean asset 0.041.
    for (auto [rf, treynor, alpha] : {std::tuple{0.0, 0.0205, 0.001}, std::tuple{0.005, 0.018, 0.006}}) {
        TreynorRatio t = TreynorRatio::create(3, rf).value();
        Alpha a = Alpha::create(3, rf).value();
        std::optional<double> ta, aa;
        for (double b : {0.01, 0.02, 0.03}) {
            ta = t.update(2.0 * b + 0.001, b);
            aa = a.update(2.0 * b + 0.001, b);
        }
        CHECK(near(ta, treynor));
        CHECK(near(aa, alpha));
    }
}

TEST(treynor_and_alpha_flat_benchmark_and_zero_beta) {
    TreynorRatio t = TreynorRatio::create(3, 0.125).value();
    Alpha a = Alpha::create(3, 0.125).value();
    CHECK_ANSWERS(feed_pairs(t, {{0.25, 0.5}, {0.75, 0.5}, {0.5, 0.5}}), none, none, 0.0);
    CHECK_ANSWERS(feed_pairs(a, {{0.25, 0.5}, {0.75, 0.5}, {0.5, 0.5}}), none, none, 0.375);
    TreynorRatio t0 = TreynorRatio::create(3, 0.125).value();
    Alpha a0 = Alpha::create(3, 0.125).value();
    CHECK_ANSWERS(feed_pairs(t0, {{0.5, 0.25}, {0.5, 0.5}, {0.5, 0.75}}), none, none, 0.0);
    CHECK_ANSWERS(feed_pairs(a0, {{0.5, 0.25}, {0.5, 0.5}, {0.5, 0.75}}), none, none, 0.375);
    // A flat benchmark no double averages back exactly is still flat.
    Alpha a1 = Alpha::create(3, 0.0).value();
    const Answers r = feed_pairs(a1, {{0.1, 0.01}, {0.2, 0.01}, {0.3, 0.01}, {0.4, Inf}});
    CHECK(near(r[2], 0.2));
    CHECK(!r[3]);
}

TEST(treynor_and_alpha_zero_covariance_as_decimals_at_period_20) {
    // Asset 0.1, 0.3 alternating, benchmark 0.2, 0.2, 0.7, 0.7: every 20
    // consecutive pairs hold five whole cycles, whose deviation products
    // (+-0.1 times +-0.25) cancel, so beta is 0: Treynor 0.0 and Alpha the
    // mean excess return 0.2 - rf (times the asset's scale), at every scale.
    for (auto [scale, rf] : {std::pair{1.0, 0.0}, std::pair{0x1p-30, 0.0}, std::pair{0x1p40, 0.0}, std::pair{1.0, 0.05}}) {
        TreynorRatio t = TreynorRatio::create(20, rf).value();
        Alpha a = Alpha::create(20, rf).value();
        std::optional<double> ta, aa;
        for (int i = 0; i < 47; ++i) {
            const double x = (i % 2 == 0 ? 0.1 : 0.3) * scale, y = (i % 4 < 2 ? 0.2 : 0.7);
            ta = t.update(x, y);
            aa = a.update(x, y);
            if (i >= 19) {
                CHECK(ta && *ta == 0.0);
                CHECK(aa && std::fabs(*aa - (0.2 * scale - rf)) <= 1e-12 * (0.2 * scale + 1.0));
            }
        }
    }
}
