// The Bollinger band kernels, on every set.
#include "kernel_inputs.hpp"

// ----- Bollinger bands -----

TEST(kernels_bollinger) {
    for (std::size_t p : {1u, 2u, 3u, 5u, 15u, 16u, 17u, 31u, 64u}) {
        // From a single full window (len = p) up to many: p = 5 gives 5, 6, 8, 85, 207 and 3001
        // rows.
        for (std::size_t len : {p, p + 1, p + 3, 16 * p + 5, 40 * p + 7, std::size_t{3001}}) {
            if (len < p) continue;
            const auto x = walk(len, p * 1000 + len);
            matches_scalar("bollinger p=" + std::to_string(p) + " len=" + std::to_string(len),
                           [&](const Kernels& k) {
                               // The scratch u takes two doubles per place of the window; out
                               // takes four per row, in the order upper band, middle, lower band,
                               // deviation.
                               std::vector<double> u(2 * p), out(4 * len);
                               k.bollinger(x.data(), len, p, 2.0, u.data(), out.data());
                               return out;
                           });
        }
    }
    // Long enough for the stores that bypass the caches.
    const auto x = with_edges(70003, 7);
    matches_scalar("bollinger, streamed rows", [&](const Kernels& k) {
        // 70003 rows of four doubles make about 2.2 MB of output.
        std::vector<double> u(2 * 20), out(4 * x.size());
        k.bollinger(x.data(), x.size(), 20, 2.0, u.data(), out.data());
        return out;
    });
}

TEST(kernels_bollinger_zero_spread_and_warm_up) {
    const std::vector<double> flat(200, 3.0);
    check_each_set("bollinger over a flat column", [&](const Kernels& k) {
        std::vector<double> u(2 * 16), out(4 * flat.size());
        k.bollinger(flat.data(), flat.size(), 16, 2.0, u.data(), out.data());
        bool ok = true;
        // Rows 0 to 14 have no full window of 16, so all 60 of their values must be the no-value
        // mark, bit for bit.
        for (std::size_t i = 0; i < 4 * 15; ++i) ok = ok && same_bits(out[i], NO_VALUE);
        for (std::size_t i = 15; i < flat.size(); ++i)
            ok = ok && same_bits(out[4 * i + 3], 0.0) && same_bits(out[4 * i + 1], 3.0) && same_bits(out[4 * i], 3.0);
        return ok;
    });
}

TEST(kernels_bollinger_rows_are_the_plain_formula) {
    std::mt19937_64 rng(17);
    std::normal_distribution<double> g(0.0, 3.0);
    for (std::size_t m : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 64u}) {
        std::vector<double> s1(m), s2(m), k(m, 100.0);
        for (std::size_t i = 0; i < m; ++i) {
            s1[i] = g(rng);
            // A -0.0 here leaves -0.0 - m1 * m1, which is never above 0, so every third row takes
            // the clamp whatever s1 holds.
            s2[i] = i % 3 == 0 ? -0.0 : std::fabs(g(rng));  // clamped and plain variances
        }
        std::vector<double> want(4 * m);
        for (std::size_t i = 0; i < m; ++i) {
            const double m1 = s1[i] / 7.0;
            double var = s2[i] / 7.0 - m1 * m1;
            // The negated test also sends -0.0 and NaN to +0.0, so the root below is never -0.0 or
            // NaN from such a row.
            if (!(var > 0.0)) var = 0.0;
            want[4 * i] = (100.0 + m1) + 2.0 * std::sqrt(var);
            // The sums are of values less a centre k, 100 here, which is added back to the mean
            // before the bands are laid around it; the variance needs no such correction.
            want[4 * i + 1] = 100.0 + m1;
            want[4 * i + 2] = (100.0 + m1) - 2.0 * std::sqrt(var);
            want[4 * i + 3] = std::sqrt(var);
        }
        // The flag may change how rows are stored but not what they hold, so both settings face
        // the same expected values.
        for (bool stream : {false, true})
            for (const Kernels* s : runnable_sets()) {
                std::vector<double> got(4 * m);
                s->bollinger_rows(s1.data(), s2.data(), k.data(), m, 7.0, 2.0, got.data(), stream, true);
                same_column(std::string("bollinger_rows [") + s->name + "]", got, want);
            }
    }
}

TEST(kernels_bollinger_equal_windows_after_motion) {
    // A walk, then a stretch of one value, then the walk again: every window
    // inside the stretch answers the value itself and no deviation, whatever
    // the rounding of its mean, on every set and at every scale.
    for (double v : {92.12, 0.1, 2.5e-5, 3e-160, 5e-320, 1e99})
        for (std::size_t p : {2u, 3u, 5u, 7u, 15u, 16u, 20u}) {
            auto x = walk(400, p);
            // The walk is scaled by v, so the motion around the stretch has a size in proportion
            // to it, down to the subnormal 5e-320.
            for (double& e : x) e = v * (1.0 + 1e-3 * e);
            for (std::size_t i = 150; i < 250; ++i) x[i] = v;
            check_each_set("bollinger, equal windows of " + std::to_string(v) + " p=" + std::to_string(p),
                           [&](const Kernels& k) {
                               std::vector<double> u(2 * p), out(4 * x.size());
                               k.bollinger(x.data(), x.size(), p, 0.5, u.data(), out.data());
                               bool ok = true;
                               // The first window wholly inside the stretch ends at 150 + p - 1:
                               // for p = 20 it covers rows 150 to 169. The last one ends at row
                               // 249; later windows take in the walk again.
                               for (std::size_t i = 150 + p - 1; i < 250; ++i)
                                   ok = ok && same_bits(out[4 * i], v) && same_bits(out[4 * i + 1], v) &&
                                        same_bits(out[4 * i + 2], v) && same_bits(out[4 * i + 3], 0.0);
                               return ok;
                           });
        }
}
