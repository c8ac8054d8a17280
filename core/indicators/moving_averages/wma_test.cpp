#include "core/indicators/moving_averages/wma.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;
using brenzo::testing::ulp_distance;

namespace {
using brenzo::testing::walk;
const double NaN = std::nan("");
constexpr double INF = std::numeric_limits<double>::infinity();

// The weighted mean of x[i - p + 1 .. i] straight from the formula.
double reference(const std::vector<double>& x, std::size_t i, std::size_t p) {
    long double num = 0;
    for (std::size_t j = 0; j < p; ++j) num += (long double)(j + 1) * x[i + 1 - p + j];
    return double(num / ((long double)p * (p + 1) / 2));
}
}  // namespace

TEST(wma_step_by_hand) {
    WmaState s = wma_new(3).value();
    CHECK(!wma_step(s, 1.0));
    CHECK(!wma_step(s, NaN));
    CHECK(!wma_step(s, 2.0));
    CHECK_BITS(*wma_step(s, 3.0), 14.0 / 6.0);
    CHECK(!wma_step(s, INF));
    CHECK_BITS(*wma_step(s, 4.0), 20.0 / 6.0);
    CHECK_BITS(*s.value(), 20.0 / 6.0);
    s.reset();
    CHECK(!s.value());
    CHECK(!wma_step(s, 5.0));
    CHECK(!wma_step(s, 5.0));
    CHECK_BITS(*wma_step(s, 5.0), 5.0);
    CHECK(wma_new(0).error().kind == ErrorKind::PeriodZero);
    CHECK(wma_new(MAX_PERIOD + 1).error().kind == ErrorKind::InvalidPeriod);
}

TEST(wma_sums_again_as_a_burst_that_overflowed_leaves) {
    // 1e308 three times overflows both sums; on the step the last of them
    // leaves, the window (4, 5, 6) is summed again and the sums are exact.
    WmaState s = wma_new(3).value();
    const double x[] = {1.0, 2.0, 3.0, 1e308, 1e308, 1e308, 4.0, 5.0, 6.0, 7.0, 8.0, 8.0, 8.0};
    std::vector<double> out;
    for (double v : x) {
        const std::optional<double> w = wma_step(s, v);
        out.push_back(w ? *w : NO_VALUE);
    }
    CHECK(!is_finite(out[7]));
    CHECK_BITS(out[8], 32.0 / 6.0);
    CHECK_BITS(out[9], 38.0 / 6.0);
    CHECK_BITS(out[10], 44.0 / 6.0);
    CHECK_BITS(out[12], 8.0);  // a level window
    CHECK(s.full() && s.filled == 3);
    // The column road answers the same, bit for bit.
    WmaState b = wma_new(3).value();
    std::vector<double> col(std::size(x));
    wma_batch_exact(b, x, std::size(x), col.data(), col.size());
    for (std::size_t i = 0; i < col.size(); ++i) CHECK_BITS(col[i], out[i]);
}

TEST(wma_sums_again_as_a_burst_that_lands_in_the_fill_leaves) {
    // A burst while the first window fills: once the window that fills holds
    // it with sums past the largest double, it is summed again on the step
    // the burst's last value leaves, so every row whose window follows the
    // burst is the plain weighted mean of it, on every road.
    const std::vector<double> bursts[] = {{1e308, 1e308, 1e308}, {-1e308, -1e308, -1e308}, {1.7e308}};
    const std::size_t n = 300;
    for (const std::size_t p : {3u, 5u, 9u, 30u}) {
        for (const auto& burst : bursts) {
            const std::size_t m = burst.size();
            const std::size_t k = p / 2 > m ? p / 2 - m : 1;
            auto x = walk(n, 5 + p);
            for (std::size_t j = 0; j < m; ++j) x[k + j] = burst[j];
            const std::string name = "WMA(" + std::to_string(p) + ") after " + std::to_string(burst[0]);
            auto make = [p] { return Wma::create(p).value(); };
            Wma up = make(), col = make(), fast = make();
            std::vector<double> u(n), b(n), f(n);
            for (std::size_t i = 0; i < n; ++i) {
                const auto v = up.update(x[i]);
                u[i] = v ? *v : NO_VALUE;
            }
            col.batch(x.data(), n, b.data(), n);
            fast.batch_fast(x.data(), n, f.data(), n);
            for (std::size_t t = k + m + p - 1; t < n; ++t) {
                const double want = reference(x, t, p);
                for (const double g : {u[t], b[t], f[t]}) {
                    if (!(std::fabs(g - want) <= 1e-12 * std::fabs(want))) {
                        brenzo::testing::fail(__FILE__, __LINE__, name + ": row " + std::to_string(t));
                        break;
                    }
                }
            }
            CHECK(is_finite(up.st.sum) && is_finite(up.st.weighted_sum));
            CHECK_EQ(up.st.filled, p);
            // Cut inside the burst and where it waits to leave the window.
            brenzo::testing::batch_matches_updates(name, make, {}, x, {k + 1, k + m + p / 2});
        }
    }
}

TEST(wma_batch_bit_identical_across_reseeds) {
    for (std::size_t p : {1, 2, 7, 16}) {
        auto x = walk(40 * p + 13, unsigned(p));
        x[5 * p] = NaN;
        x[20 * p + 1] = -INF;
        WmaState a = wma_new(p).value(), b = wma_new(p).value();
        std::vector<double> out(x.size());
        // two calls: the first stops inside the warm-up
        const std::size_t h = p > 1 ? p / 2 : 0;
        wma_batch_exact(a, x.data(), h, out.data(), h);
        wma_batch_exact(a, x.data() + h, x.size() - h, out.data() + h, x.size() - h);
        for (std::size_t i = 0; i < x.size(); ++i) {
            auto v = wma_step(b, x[i]);
            if (v) CHECK_BITS(out[i], *v);
            else CHECK(std::isnan(out[i]));
        }
        CHECK_EQ(a.head, b.head);
        CHECK_EQ(a.laps_since_reseed, b.laps_since_reseed);
        CHECK_BITS(a.sum, b.sum);
        CHECK_BITS(a.weighted_sum, b.weighted_sum);
    }
}

TEST(wma_fast_kernel_close_and_rebuilt) {
    for (std::size_t p : {1, 3, 10, 33}) {
        auto x = walk(50 * p + 7, 3);
        WmaState a = wma_new(p).value(), b = wma_new(p).value();
        std::vector<double> fo(x.size()), eo(x.size());
        wma_fast_kernel(a, x.data(), x.size(), fo.data(), fo.size());
        wma_batch_exact(b, x.data(), x.size(), eo.data(), eo.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            CHECK_EQ(std::isnan(fo[i]), std::isnan(eo[i]));
            if (!std::isnan(eo[i])) CHECK(std::fabs(fo[i] - eo[i]) <= 1e-12 * std::fabs(eo[i]));
            if (i + 1 >= p) CHECK(std::fabs(fo[i] - reference(x, i, p)) <= 1e-10);
        }
        // state: the last p inputs in order from position 0
        CHECK_EQ(a.head, std::size_t(0));
        CHECK_EQ(a.filled, p);
        CHECK_EQ(a.laps_since_reseed, std::size_t(0));
        for (std::size_t j = 0; j < p; ++j) CHECK_BITS(a.ring[j], x[x.size() - p + j]);
        const double na = *wma_step(a, 90.0), nb = *wma_step(b, 90.0);
        CHECK(std::fabs(na - nb) <= 1e-12 * std::fabs(nb));
        // a second call is exact and continues like steps
        WmaState c = a;
        std::vector<double> o2(x.size());
        wma_fast_kernel(a, x.data(), x.size(), o2.data(), o2.size());
        for (std::size_t i = 0; i < x.size(); ++i) CHECK_BITS(o2[i], *wma_step(c, x[i]));
    }
    // out-of-bound input goes to the exact path before writing
    auto x = walk(200, 4);
    x[150] = 2e100;
    WmaState a = wma_new(5).value(), b = wma_new(5).value();
    std::vector<double> fo(x.size()), eo(x.size());
    wma_fast_kernel(a, x.data(), x.size(), fo.data(), fo.size());
    wma_batch_exact(b, x.data(), x.size(), eo.data(), eo.size());
    for (std::size_t i = 4; i < x.size(); ++i) CHECK_BITS(fo[i], eo[i]);
}
