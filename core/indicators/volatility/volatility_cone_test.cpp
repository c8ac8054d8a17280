#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/indicators/volatility/volatility_cone.hpp"

using namespace brenzo::core;

TEST(volatility_cone_margin_factor_by_window) {
    // Up to a window of 31 the factor stays 168 2^-27; above it grows as
    // (26n + 17) / sqrt(n - 1) / sqrt(1 - 2^-22 (n - 1)) + 16 units (by hand:
    // 168.48563 at 32, 221.30957 at 60, 279.02177 at 100, 53264.093 at
    // 2^21 + 1; each with 2^-20 more); beyond 2^21 + 1 it is infinite.
    for (std::size_t n : {2, 3, 5, 6, 20, 31}) CHECK(VolConeState::margin_scale_of(n) == 0x1.5p-20);
    const struct {
        std::size_t n;
        double units;
    } cases[] = {{32, 168.48563}, {60, 221.30957}, {100, 279.02177}, {(std::size_t{1} << 21) + 1, 53264.093}};
    for (const auto& c : cases) {
        const double want = c.units * 0x1p-27;
        CHECK(std::fabs(VolConeState::margin_scale_of(c.n) - want) <= 1e-7 * want);
    }
    CHECK(VolConeState::margin_scale_of((std::size_t{1} << 21) + 2) == std::numeric_limits<double>::infinity());
    // The state takes the factor of its window; the margin adds 2^-48.
    VolConeState s = VolConeState::create(60, 5).value();
    CHECK(s.margin(4.0) == 2.0 * VolConeState::margin_scale_of(60) + 0x1p-48);
    CHECK(s.margin(0.0) == 0x1p-48);
}

namespace {
// Closes whose quotients round to q1, q2, q1 ... exactly while their exact
// ratios differ: the plain returns hold two values, the corrected ones many.
std::vector<double> split_two_values(double p, double q1, double q2, std::size_t m) {
    std::vector<double> out;
    for (std::size_t i = 0; i < m; ++i) {
        const double q = i % 2 ? q2 : q1;
        double x = p * q;
        for (int t = 0; t < 8 && x / p != q; ++t) x = std::nextafter(x, x / p < q ? 1e300 : 0.0);
        CHECK(x / p == q);
        out.push_back(x);
        p = x;
    }
    return out;
}

struct Series {
    const char* name;
    std::vector<double> closes;
};

std::vector<Series> adversarial(std::size_t n) {
    std::mt19937_64 g(31);
    std::normal_distribution<double> z(0.0, 1.0);
    std::vector<Series> out;
    std::vector<double> walk;
    double p = 100.0;
    for (int i = 0; i < 1500; ++i) walk.push_back(p *= std::exp(0.01 * z(g)));
    out.push_back({"walk", walk});
    std::vector<double> cents;
    long c = 9212;
    for (int i = 0; i < 1500; ++i) {
        long step = static_cast<long>(g() % 5) - 2;
        if (g() % 3 == 0 || (i > 500 && i < 600)) step = 0;  // repeats, and a halt
        cents.push_back(static_cast<double>(c += step) / 100.0);
    }
    out.push_back({"cents", cents});
    std::vector<double> coin;
    long k = 2500;
    for (int i = 0; i < 1500; ++i) coin.push_back(static_cast<double>(k += static_cast<long>(g() % 3) - 1) * 1e-8);
    out.push_back({"coin", coin});
    std::vector<double> spikes = walk;
    for (std::size_t i = 300; i < spikes.size(); i += 400) spikes[i] *= 1e12;
    for (std::size_t i = 500; i < spikes.size(); i += 400) spikes[i] = 1e20;
    for (std::size_t i = 700; i < spikes.size(); i += 400) spikes[i] = -1e20;  // not taken
    out.push_back({"spikes", spikes});
    std::vector<double> halts = walk;
    for (std::size_t i = 600; i < 900; ++i) halts[i] = halts[599];
    for (std::size_t i = 1100; i < 1400; ++i) halts[i] = i % 2 ? 92.12 : 92.13;
    out.push_back({"halts", halts});
    // A cycle of seven closes: every window of a multiple of seven returns
    // holds one exact volatility.
    const double cycle[] = {92.12, 92.15, 92.11, 92.19, 92.12, 92.13, 92.17};
    std::vector<double> cyc;
    for (int i = 0; i < 1500; ++i) cyc.push_back(cycle[i % 7]);
    out.push_back({"cycle", cyc});
    out.push_back({"constant 92.12", std::vector<double>(400, 92.12)});
    out.push_back({"constant 0.1", std::vector<double>(400, 0.1)});
    // Motion, then a run of two plain returns that the corrections part:
    // the plain sums are recomputed at the run, the corrected ones are not.
    std::vector<double> split;
    p = 92.12;
    for (std::size_t i = 0; i < 3 * n; ++i) split.push_back(p *= std::exp(0.001 * z(g)));
    const std::vector<double> tail = split_two_values(p, 1 + 3e-6, 1 + 1e-6, 3 * n + 40);
    split.insert(split.end(), tail.begin(), tail.end());
    out.push_back({"split two values", split});
    for (std::size_t s = 0, m = out.size(); s < m; ++s) {
        std::vector<double> scaled = out[s].closes;
        for (double& x : scaled) x = std::ldexp(x, 40);
        out.push_back({"x 2^40", scaled});
    }
    return out;
}
}  // namespace

TEST(volatility_cone_fast_count_is_the_exact_count) {
    // The read-off count against the corrected moments on every row (a state
    // made to take the exact road throughout): every column alike, bit for
    // bit. On the exact state every row's corrected volatility is at hand,
    // so the margin's inequality is checked as well: |h_j - w_j| +
    // |h_t - w_t| + 2 b_t <= m for each row t and every row j of its lookback.
    const std::size_t shapes[][2] = {{2, 2}, {5, 7}, {20, 60}, {3, 10}, {7, 5}, {40, 9}, {100, 30}};
    bool parted = false;
    for (const auto& shape : shapes) {
        const std::size_t n = shape[0], L = shape[1];
        for (const Series& series : adversarial(n)) {
            VolConeState fast = VolConeState::create(n, L).value();
            VolConeState exact = VolConeState::create(n, L).value();
            exact.eager = true;
            std::vector<double> reach(L, 0.0);
            for (double x : series.closes) {
                const auto a = fast.step(x);
                const auto b = exact.step(x);
                CHECK(a.has_value() == b.has_value());
                if (exact.returns.watch.floor > 0.0 && exact.corrected.watch.floor > 1e3 * exact.returns.watch.floor)
                    parted = true;
                if (exact.returns.full()) reach[(exact.pushes - n) % L] = exact.reach();
                if (!a || !b) continue;
                for (int c = 0; c < 5; ++c) CHECK(brenzo::testing::same_bits((*a)[c], (*b)[c]));
                const std::size_t t = (exact.pushes - n) % L;
                const double w = exact.ranked[t], h = exact.plain[t];
                const double tie = 2.0 * VolConeState::volatility_bound(exact.corrected, w);
                double q = 0.0;
                for (double r : reach) q = r > q ? r : q;
                const double m = exact.margin(q);
                for (std::size_t j = 0; j < L; ++j)
                    CHECK(std::fabs(exact.plain[j] - exact.ranked[j]) + std::fabs(h - w) + tie <= m);
            }
        }
    }
    CHECK(parted);  // the split run did keep the corrected sums apart
}
