#include "core/indicators/moving_averages/hma.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "core/traits.hpp"

using namespace brenzo::core;
using brenzo::testing::batch_matches_updates;
using brenzo::testing::walk_with_hazards;

namespace {
// Windows whose re-sums (every 16 laps of each of the three) fall inside the
// blocks of a long column, and one whose root window is longer than a group.
const std::size_t PERIODS[] = {1, 2, 3, 4, 5, 9, 14, 25, 64, 300};
}  // namespace

TEST(hma_batch_is_the_streaming_step_on_long_columns) {
    for (std::size_t p : PERIODS) {
        const std::string name = "HMA(" + std::to_string(p) + ")";
        auto make = [p] { return Hma::create(p).value(); };
        brenzo::testing::sweep_long_columns(name, make, p, {1.0, 2.0, std::nan(""), 3.0});
    }
}

TEST(hma_batch_is_the_streaming_step_below_zero_and_after_spikes) {
    // Prices below zero (the sums keep their sign the other way), spikes of
    // either sign that enter and leave every window, and a stretch of equal
    // values: batch, whole and in pieces, is update bit for bit.
    const auto w = brenzo::testing::walk(20000, 62, 0.0);
    std::vector<double> x(w.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = -100.0 * std::exp(w[i] / 200.0);
    for (std::size_t i = 7000; i < 7100; ++i) x[i] = -92.12;
    const std::pair<std::size_t, double> spikes[] = {{3001, -1e20}, {9000, 1e12}, {13000, -1e12}, {13001, 1e20}};
    for (const auto& [at, v] : spikes) x[at] = v;
    for (std::size_t p : PERIODS) {
        const std::string name = "HMA(" + std::to_string(p) + ") below zero";
        auto make = [p] { return Hma::create(p).value(); };
        batch_matches_updates(name, make, {}, x);
        batch_matches_updates(name + " in pieces", make, {}, x, {2048, 3003, 7050, 13001});
    }
}

TEST(hma_batch_takes_every_block_a_raw_overflow_spoils_row_by_row) {
    // (h + h) - f overflows for these inputs while the windows still take
    // them; the block goes through the streaming step, which skips the root.
    auto x = walk_with_hazards(9000, 3, {});
    for (std::size_t i : {2047u, 2100u, 4096u, 8000u}) x[i] = 1.7e308;
    batch_matches_updates("HMA(14) overflow", [] { return Hma::create(14).value(); }, {}, x);
}

TEST(hma_batch_fast_agrees_and_rebuilds_the_state) {
    for (std::size_t p : {1u, 4u, 14u, 64u}) {
        Hma fast = Hma::create(p).value(), exact = Hma::create(p).value();
        const auto x = walk_with_hazards(20000, 7 + p, {});
        std::vector<double> fo(x.size()), eo(x.size());
        fast.batch_fast(x.data(), x.size(), fo.data(), fo.size());
        exact.batch(x.data(), x.size(), eo.data(), eo.size());
        const std::size_t need = fast.warmup_period();
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (i + 1 < need) {
                CHECK_BITS(fo[i], NO_VALUE);
                continue;
            }
            CHECK(std::fabs(fo[i] - eo[i]) <= 1e-11 * (1.0 + std::fabs(eo[i])));
        }
        // The first value is the streaming step's; the state is a fresh one
        // fed the last n + r - 1 inputs.
        CHECK_BITS(fo[need - 1], eo[need - 1]);
        Hma rebuilt = Hma::create(p).value();
        for (std::size_t k = x.size() - need; k < x.size(); ++k) rebuilt.update(x[k]);
        for (double v : {101.0, 99.5, 100.25}) {
            const auto a = fast.update(v), b = rebuilt.update(v);
            CHECK(a && b);
            CHECK_BITS(*a, *b);
        }
    }
}

TEST(hma_batch_fast_takes_the_exact_road_for_inputs_beyond_the_bound) {
    for (std::size_t at : {0u, 10u, 17u, 2048u, 5000u, 19998u, 19999u}) {
        auto x = walk_with_hazards(20000, at, {});
        x[at] = std::nextafter(1e100, INFINITY);
        Hma fast = Hma::create(14).value(), exact = Hma::create(14).value();
        std::vector<double> fo(x.size()), eo(x.size());
        fast.batch_fast(x.data(), x.size(), fo.data(), fo.size());
        exact.batch(x.data(), x.size(), eo.data(), eo.size());
        for (std::size_t i = 0; i < x.size(); ++i) CHECK(brenzo::testing::same_value(fo[i], eo[i]));
        CHECK_BITS(*fast.update(1.0), *exact.update(1.0));
    }
}

namespace {

// The plain weighted mean of v[t - n + 1 .. t] (weights 1 to n), in long double.
long double plain_wma(const std::vector<long double>& v, std::size_t t, std::size_t n) {
    long double ws = 0.0L;
    for (std::size_t j = 1; j <= n; ++j) ws += static_cast<long double>(j) * v[t + j - n];
    return ws / (static_cast<long double>(n) * static_cast<long double>(n + 1) / 2.0L);
}

}  // namespace

TEST(hma_counts_an_overflow_burst_no_more_once_it_has_left) {
    // After a walk near 100, a burst whose sums pass the largest double (and
    // one that carries only the smoothing window's weighted sum past it),
    // with the windows full or while they first fill (about half the
    // warm-up in); every row whose inputs all follow the burst is the plain
    // HMA of them, on every road, with no NaN or infinity left in a sum.
    const std::vector<double> bursts[] = {
        {1e308, 1e308, 1e308}, {-1e308, -1e308, -1e308}, {1.7e308}, {1e308, -1e308, 1e308}, {-3e307, -3e307, 5.99e307}};
    const std::size_t n = 4000;
    for (const std::size_t p : {2u, 3u, 4u, 9u, 14u, 30u}) {
        const std::size_t half = p / 2, r = hma_root_window(p);
        for (const auto& burst : bursts) {
            const std::size_t in_fill = (p + r - 1) / 2 > burst.size() ? (p + r - 1) / 2 - burst.size() : 1;
            for (const std::size_t k : {std::size_t{700}, in_fill}) {
                auto x = brenzo::testing::walk(n, 17 + p, 100.0);
                for (std::size_t j = 0; j < burst.size(); ++j) x[k + j] = burst[j];
                // The first row all of whose inputs follow the burst.
                const std::size_t from = k + burst.size() + p + r - 2;
                std::vector<long double> xl(x.begin(), x.end()), raw(n, 0.0L);
                for (std::size_t t = from - r + 1; t < n; ++t)
                    raw[t] = 2.0L * plain_wma(xl, t, half) - plain_wma(xl, t, p);
                const std::string name =
                    "HMA(" + std::to_string(p) + ") after " + std::to_string(burst[0]) + " at " + std::to_string(k);
                auto make = [p] { return Hma::create(p).value(); };
                Hma up = make(), col = make(), fast = make(), cut = make();
                std::vector<double> u(n), b(n), f(n), c(n);
                for (std::size_t i = 0; i < n; ++i) {
                    const auto v = up.update(x[i]);
                    u[i] = v ? *v : NO_VALUE;
                }
                col.batch(x.data(), n, b.data(), n);
                fast.batch_fast(x.data(), n, f.data(), n);
                // Cut where the burst waits to leave the full window.
                const std::size_t at = k + burst.size() + half;
                cut.batch(x.data(), at, c.data(), at);
                cut.batch(x.data() + at, n - at, c.data() + at, n - at);
                for (std::size_t t = from; t < n; ++t) {
                    const long double want = plain_wma(raw, t, r);
                    const double got[] = {u[t], b[t], f[t], c[t]};
                    for (const double g : got) {
                        if (!(std::fabs(static_cast<long double>(g) - want) <= 1e-11L * std::fabs(want))) {
                            brenzo::testing::fail(__FILE__, __LINE__, name + ": row " + std::to_string(t));
                            break;
                        }
                    }
                }
                for (const WmaState* w : {&up.st.half_wma, &up.st.full_wma, &up.st.root_wma}) {
                    CHECK(is_finite(w->sum) && is_finite(w->weighted_sum));
                    CHECK_EQ(w->filled, w->period);
                }
                batch_matches_updates(name, make, {}, x, {at});
            }
        }
    }
}
