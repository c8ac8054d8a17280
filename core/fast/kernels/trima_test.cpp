// The steady-run rows of TRIMA and the vectorised TRIMA, on every set.
#include "kernel_inputs.hpp"

TEST(kernels_trima_rows_and_fast) {
    for (const std::size_t p : {1u, 2u, 5u, 14u, 33u}) {
        const std::size_t a = p - p / 2, b = p / 2 + 1;
        for (const std::size_t n : {4u, 16u, 100u, 2048u}) {
            auto x = walk(n + p + 8, n + 3 * p);
            matches_scalar("trima_rows p=" + std::to_string(p) + " n=" + std::to_string(n),
                           [&](const Kernels& k) {
                               std::vector<double> tape(4096 + 4, 0.25);
                               TrimaRun run{MeanLanes{500.0, 16 * a - 6, 16 * a, a, static_cast<double>(a)},
                                            MeanLanes{300.0, 2, 16 * b, b, static_cast<double>(b)},
                                            Tape{tape.data(), 4095, (4 - b % 4) % 4, 0}};
                               std::vector<double> out(n + p + 8, SENTINEL);
                               const bool ok = k.trima_rows(x.data(), p, p + n, &run, out.data());
                               std::vector<double> v{static_cast<double>(ok), run.one.sum, run.two.sum,
                                                     static_cast<double>(run.one.m), static_cast<double>(run.two.m)};
                               v.insert(v.end(), out.begin(), out.end());
                               return v;
                           });
        }
        for (const std::size_t n : {p, p + 1, p + 100, std::size_t{5000}, std::size_t{20011}}) {
            const auto x = with_edges(n, n + p);
            matches_scalar("trima_fast p=" + std::to_string(p) + " n=" + std::to_string(n),
                           [&](const Kernels& k) {
                               std::vector<double> scratch(trima_fast_room(a, b), SENTINEL);
                               std::vector<double> out(n + 4, SENTINEL);
                               k.trima_fast(x.data(), n, a, b, scratch.data(), out.data());
                               return out;
                           });
            // Against the two means over the whole column.
            const auto w = walk(n, n + 5 * p);
            std::vector<double> scratch(trima_fast_room(a, b)), got(n, SENTINEL);
            ref().trima_fast(w.data(), n, a, b, scratch.data(), got.data());
            for (std::size_t i = p - 1; i < n; ++i) {
                long double s = 0.0L;
                for (std::size_t j = i + 1 - b; j <= i; ++j) {
                    long double m = 0.0L;
                    for (std::size_t t = j + 1 - a; t <= j; ++t) m += w[t];
                    s += m / a;
                }
                const double want = static_cast<double>(s / b);
                CHECK(std::fabs(got[i] - want) <= 1e-10 * (1.0 + std::fabs(want)));
            }
        }
    }
}
