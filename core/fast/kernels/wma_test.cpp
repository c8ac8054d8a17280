// The weighted moving average kernel, on every set.
#include "kernel_inputs.hpp"

// ----- weighted moving average -----

TEST(kernels_wma) {
    for (std::size_t p : {1, 2, 5, 8, 9, 13, 40}) {
        for (std::size_t n : {p, p + 3, p + 8, 16 * p + 9, 70 * p + 5}) {
            auto run = [&](const Kernels& k, const std::vector<double>& x) {
                std::vector<double> out(n + 4, SENTINEL);
                k.wma(x.data(), n, p, out.data());
                return out;
            };
            const auto x = walk(n, n + p);
            const auto got = run(ref(), x);
            // Warm-up slots hold the quiet NaN; then the weighted mean.
            for (std::size_t i = 0; i + 1 < p; ++i) CHECK_BITS(got[i], NO_VALUE);
            for (std::size_t i = p - 1; i < n; ++i) {
                double num = 0.0;
                for (std::size_t j = 0; j < p; ++j) num += static_cast<double>(j + 1) * x[i + 1 - p + j];
                const double want = num / (static_cast<double>(p) * static_cast<double>(p + 1) / 2.0);
                CHECK(std::fabs(got[i] - want) <= 1e-12 * std::fabs(want));
            }
            for (std::size_t i = n; i < n + 4; ++i) CHECK(got[i] == SENTINEL);
            const auto y = with_edges(n, 3 * n + p);
            matches_scalar("wma n=" + std::to_string(n) + " p=" + std::to_string(p),
                           [&](const Kernels& k) { return run(k, y); });
        }
    }
}
