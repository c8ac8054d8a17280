// The average true range kernels, fast and exact, on every set.
#include "kernel_inputs.hpp"

// ----- average true range -----

TEST(kernels_atr) {
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 20; ++round) {
        const std::size_t n = 1 + static_cast<std::size_t>(u(rng) * 3000);
        const Hlc b = random_hlc(n + 1, static_cast<unsigned>(round) + 100);
        const double recip = 1.0 / (1.0 + std::floor(u(rng) * 50));
        const double lambda = recip * (1.0 / recip - 1.0);
        const double nm1 = 1.0 / recip - 1.0;
        // Every form over the same rows: the judging ones on valid rows
        // answer what the plain ones do.
        auto run = [&](const Kernels& k) {
            std::vector<double> all, out(n + 1, SENTINEL);
            all.push_back(k.atr(b.h.data(), b.l.data(), b.c.data(), 1, n + 1, recip, lambda, 1.5, out.data()));
            all.insert(all.end(), out.begin(), out.end());
            double y = 1.5;
            CHECK_EQ(k.atr_judged(b.h.data(), b.l.data(), b.c.data(), 1, n + 1, recip, lambda, 1e100, &y, out.data()),
                     n + 1);
            CHECK_BITS(y, all[0]);
            all.push_back(k.atr_exact(b.h.data(), b.l.data(), b.c.data(), 1, n + 1, nm1, recip, 1.5, out.data()));
            all.insert(all.end(), out.begin(), out.end());
            double v = 1.5;
            std::vector<double> judged(n + 1, SENTINEL);
            CHECK_EQ(k.atr_exact_judged(b.h.data(), b.l.data(), b.c.data(), 1, n + 1, nm1, recip, &v, judged.data()),
                     n + 1);
            CHECK(same_bits(v, all[n + 2]));
            for (std::size_t i = 1; i <= n; ++i) CHECK(same_bits(judged[i], out[i]));
            return all;
        };
        // The exact form is the streaming step bit for bit.
        const auto got = run(ref());
        double v = 1.5;
        for (std::size_t i = 1; i <= n; ++i) {
            v = std::fma(v, nm1, true_range(b.h[i], b.l[i], b.c[i - 1])) * recip;
            CHECK_BITS(got[n + 3 + i], v);
        }
        matches_scalar("atr round " + std::to_string(round), run);
    }
}

TEST(kernels_atr_exact_on_signed_zeros) {
    // Bars at zero with both signs: the true range takes |high - close| as the
    // streaming step does, +0.0 for -0.0 - +0.0.
    const std::vector<double> h = {-0.0, -0.0, 0.0, -0.0, 1.0, -0.0}, l = {-0.0, -0.0, -0.0, -0.0, 0.0, -0.0},
                              c = {0.0, -0.0, 0.0, -0.0, 0.5, -0.0};
    for (double seed : {-0.0, 0.0, 1.0})
        check_each_set("atr_exact on signed zeros", [&](const Kernels& k) {
            std::vector<double> out(h.size());
            double v = seed;
            const double last = k.atr_exact(h.data(), l.data(), c.data(), 1, h.size(), 2.0, 1.0 / 3.0, v, out.data());
            bool ok = true;
            for (std::size_t i = 1; i < h.size(); ++i) {
                v = std::fma(v, 2.0, true_range(h[i], l[i], c[i - 1])) * (1.0 / 3.0);
                ok = ok && same_bits(out[i], v);
            }
            return ok && same_bits(last, v);
        });
}

TEST(kernels_atr_judging_stops_at_the_first_failing_row) {
    Hlc b = random_hlc(1200, 8);
    b.c[700] = b.l[700] - 1.0;  // close below low
    check_each_set("atr judging", [&](const Kernels& k) {
        std::vector<double> out(1200);
        double v = 1.0;
        bool ok = k.atr_exact_judged(b.h.data(), b.l.data(), b.c.data(), 1, 1200, 13.0, 1.0 / 14, &v, out.data()) ==
                  700;
        ok = ok && same_bits(v, out[699]);
        // The blocked form answers the first row of the failing block.
        v = 1.0;
        ok = ok && k.atr_judged(b.h.data(), b.l.data(), b.c.data(), 1, 1200, 1.0 / 14, 13.0 / 14, 1e100, &v,
                                out.data()) == 513;
        return ok && same_bits(v, out[512]);
    });
}
