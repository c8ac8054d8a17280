// The bound test over a column: every position and every block length, on every set.
#include "kernel_inputs.hpp"

// ----- bound test -----

namespace {
bool ref_bounded(const std::vector<double>& x, double bound) {
    bool ok = true;
    for (double v : x) ok = ok && std::fabs(v) <= bound;
    return ok;
}
}  // namespace

TEST(kernels_bounded_finds_every_position) {
    // One offending value at every position of every short length covers
    // the vector loop and the rest of each body.
    const double bad[] = {QNAN, INF, -INF, ABOVE_BOUND, -ABOVE_BOUND, 2e100};
    for (std::size_t n = 0; n <= 40; ++n) {
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i) x[i] = (i % 2 ? -1e100 : 1e100) * (i % 3 ? 1.0 : 0.5);
        check_each_set("bounded at the bound", [&](const Kernels& k) { return k.bounded(x.data(), n, 1e100); });
        for (std::size_t pos = 0; pos < n; ++pos)
            for (double b : bad) {
                std::vector<double> y = x;
                y[pos] = b;
                check_each_set("bounded with " + show(b) + " at " + std::to_string(pos) + " of " + std::to_string(n),
                               [&](const Kernels& k) { return !k.bounded(y.data(), n, 1e100); });
            }
    }
}

TEST(kernels_bounded_on_random_blocks) {
    std::mt19937_64 g(2024);
    std::uniform_int_distribution<std::size_t> len(0, 512);
    std::uniform_real_distribution<double> u(-1e100, 1e100);
    std::bernoulli_distribution sprinkle(0.002);
    int trues = 0, falses = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<double> x(len(g));
        for (double& v : x) v = sprinkle(g) ? edge_value(g) : u(g);
        const bool want = ref_bounded(x, 1e100);
        (want ? trues : falses) += 1;
        check_each_set("bounded on a random block",
                       [&](const Kernels& k) { return k.bounded(x.data(), x.size(), 1e100) == want; });
    }
    CHECK(trues > 50 && falses > 50);
}
