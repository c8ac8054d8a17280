#include "core/blocks/bounded_ratio.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/blocks/cmo_state.hpp"
#include "core/fast/kernels.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;

namespace {
const double NaN = std::nan("");
constexpr double INF = std::numeric_limits<double>::infinity();

// Sides on a cents grid whose plain quotient a * 100 / a misses 100: 0.69
// (and its doubles) round the product up, 0.17 down.
constexpr double ABOVE = 0.69;
constexpr double BELOW = 0.17;

// Prices rising (falling) by one to nine cents a row from `start`, each the
// decimal of its whole number of cents.
std::vector<double> cents_run(std::size_t n, long start_cents, int sign, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_int_distribution<int> step(1, 9);
    std::vector<double> x;
    long c = start_cents;
    for (std::size_t i = 0; i < n; ++i, c += sign * step(g)) x.push_back(static_cast<double>(c) / 100.0);
    return x;
}
}  // namespace

TEST(bounded_ratio_one_sided_answers_the_rule) {
    CHECK((ABOVE * 100.0) / ABOVE > 100.0);
    CHECK((BELOW * 100.0) / BELOW < 100.0);
    for (double a : {ABOVE, BELOW, 2 * ABOVE, 1e-300, 1e300}) {
        CHECK_BITS(percent_share(a, 0.0, 50.0), 100.0);
        CHECK_BITS(percent_share(0.0, a, 50.0), 0.0);
        CHECK_BITS(percent_balance(a, 0.0), 100.0);
        CHECK_BITS(percent_balance(0.0, a), -100.0);
        CHECK_BITS(percent_spread(a, 0.0), 100.0);
        CHECK_BITS(percent_spread(0.0, a), 100.0);
        CHECK_BITS(percent_signed(100.0 * a, a, a), 100.0);
        CHECK_BITS(percent_signed(100.0 * -a, -a, a), -100.0);
    }
    // Both sides zero: each rule's flat value.
    CHECK_BITS(percent_share(0.0, 0.0, 50.0), 50.0);
    CHECK_BITS(percent_balance(0.0, 0.0), 0.0);
    CHECK_BITS(percent_spread(0.0, 0.0), 0.0);
    CHECK_BITS(percent_signed(0.0, 0.0, 0.0), 0.0);
    // An infinite side or a NaN keeps the quotient's NaN.
    CHECK(std::isnan(percent_share(INF, 0.0, 50.0)));
    CHECK(std::isnan(percent_balance(INF, 0.0)));
    CHECK(std::isnan(percent_balance(0.0, INF)));
    CHECK(std::isnan(percent_spread(INF, 0.0)));
    CHECK(std::isnan(percent_signed(INF, INF, INF)));
    CHECK(std::isnan(percent_share(NaN, 0.0, 50.0)));
    CHECK(std::isnan(percent_share(NaN, 1.0, 50.0)));
    CHECK(std::isnan(percent_balance(NaN, 1.0)));
    CHECK(std::isnan(percent_spread(NaN, 1.0)));
    CHECK(std::isnan(percent_signed(NaN, NaN, 1.0)));
}

TEST(bounded_ratio_never_passes_its_bounds) {
    // The other side below the last bit of this one: the plain quotients
    // round past the bound, where the exact ones lie just within it.
    const double a = ABOVE, b = ABOVE * 1e-20;
    CHECK((a * 100.0) / (a + b) > 100.0);
    CHECK_BITS(percent_share(a, b, 50.0), 100.0);
    CHECK_BITS(percent_balance(a, b), 100.0);
    CHECK_BITS(percent_balance(b, a), -100.0);
    CHECK_BITS(percent_spread(a, b), 100.0);
    // A side that adds nothing to the other counts as none in a share: the
    // plain quotient's 99.99999999999999 is not the nearest to the exact one.
    CHECK((BELOW * 100.0) / (BELOW + BELOW * 1e-20) < 100.0);
    CHECK_BITS(percent_share(BELOW, BELOW * 1e-20, 50.0), 100.0);
    CHECK_BITS(percent_share(BELOW * 1e-20, BELOW, 50.0), (BELOW * 1e-20 * 100.0) / BELOW);
    const double m = std::nextafter(a, 0.0);
    CHECK(percent_signed(100.0 * m, m, a) <= 100.0);
    CHECK(percent_signed(100.0 * -m, -m, a) >= -100.0);
}

TEST(bounded_ratio_keeps_the_plain_quotient_elsewhere) {
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> u(1e-3, 1e3);
    for (int k = 0; k < 20000; ++k) {
        const double a = u(g), b = u(g);
        const double share = (a * 100.0) / (a + b), balance = ((a - b) * 100.0) / (a + b),
                     spread = (std::fabs(a - b) * 100.0) / (a + b);
        CHECK_BITS(percent_share(a, b, 50.0), share);
        CHECK_BITS(percent_balance(a, b), balance);
        CHECK_BITS(percent_spread(a, b), spread);
        const double s = a < b ? a : -b, d = a < b ? b : a;  // |s| < d
        CHECK_BITS(percent_signed(100.0 * s, s, d), (100.0 * s) / d);
    }
}

// The kernels of every set repeat the rules on their lanes: runs of rises
// and falls on a cents grid answer exactly 100 and 0 (RSI), 100 and -100
// (CMO) on every row, as the steps do.
TEST(bounded_ratio_kernels_on_one_sided_runs) {
    for (int sign : {1, -1}) {
        const std::vector<double> x = cents_run(3000, 2000000, sign, 3);
        const double due_rsi = sign > 0 ? 100.0 : 0.0, due_cmo = sign > 0 ? 100.0 : -100.0;
        for (std::size_t p : {2, 14}) {
            RsiState s = rsi_new(p).value();
            std::size_t i = 0;
            while (!s.seeded) rsi_step(s, x[i++]);
            CHECK_BITS(*s.value, due_rsi);
            brenzo::testing::check_each_set("RSI judged", [&](const fast::Kernels& k) {
                double st[2] = {s.avg_gain, s.avg_loss};
                std::vector<double> out(x.size() - i);
                const std::size_t done = k.rsi_judged(x.data() + i, out.size(), s.period_minus_one, s.inv_period,
                                                      FADE_FLOOR, st, out.data());
                bool ok = done == out.size();
                for (double v : out) ok = ok && v == due_rsi;
                return ok;
            });
            brenzo::testing::check_each_set("RSI bounded", [&](const fast::Kernels& k) {
                double ag = s.avg_gain, al = s.avg_loss;
                std::vector<double> out(x.size(), -7.0);
                const double r = s.period_minus_one * s.inv_period;
                bool ok = k.rsi_bounded(x.data(), p + 1, x.size(), r, s.inv_period, 1e100, FADE_FLOOR, &ag, &al,
                                        out.data());
                for (std::size_t j = p + 1; j < x.size(); ++j) ok = ok && out[j] == due_rsi;
                return ok;
            });
            CmoState c(p);
            std::size_t j = 0;
            for (; j <= p + 1; ++j) cmo_step(c, x[j]);
            brenzo::testing::check_each_set("CMO", [&](const fast::Kernels& k) {
                double g = c.gain_sum, l = c.loss_sum;
                std::size_t due = c.check.until();
                std::vector<double> out(x.size() - j);
                const std::size_t done =
                    k.cmo_exact(x.data() + j, out.size(), p, &g, &l, &due, c.check.every, SUM_DRIFT, out.data());
                bool ok = done == out.size();
                for (double v : out) ok = ok && v == due_cmo;
                return ok;
            });
        }
    }
}

// The rules run only where the plain quotient comes within NEAR_BOUND of a
// bound: every one-sided quotient lands there, and a quotient near the bound
// whose sides are both there stays the plain one.
TEST(bounded_ratio_rules_fire_only_near_the_bounds) {
    std::mt19937_64 g(11);
    std::uniform_int_distribution<long> cents(1, 100000000);
    for (int k = 0; k < 100000; ++k) {
        const double a = static_cast<double>(cents(g)) / 100.0 * std::ldexp(1.0, k % 61 - 30);
        CHECK((a * 100.0) / a >= NEAR_BOUND);
        CHECK(std::fabs(((a - 0.0) * 100.0) / a) >= NEAR_BOUND);
    }
    for (double b : {1e-15, 5e-16, 3e-16}) {
        const double q = (1.0 * 100.0) / (1.0 + b);
        CHECK(q >= NEAR_BOUND && q < 100.0);
        CHECK_BITS(percent_share(1.0, b, 50.0), q);
        CHECK_BITS(percent_balance(1.0, b), ((1.0 - b) * 100.0) / (1.0 + b));
        CHECK_BITS(percent_spread(1.0, b), (std::fabs(1.0 - b) * 100.0) / (1.0 + b));
        CHECK(!plain_stands(q) && plain_stands(plain_share(1.0, 1.0)));
    }
}
