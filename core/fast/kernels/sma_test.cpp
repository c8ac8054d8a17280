// The simple moving average kernel, on every set.
#include "kernel_inputs.hpp"

// ----- simple moving average -----

namespace {
struct SmaShape {
    std::size_t n, p;
};
const SmaShape SMA_SHAPES[] = {
    {1, 1},     {40, 1},    {9, 9},     {10, 9},    {200, 3},   {1000, 4}, {1000, 7}, {1000, 8},
    {1000, 12}, {2000, 13}, {5000, 64}, {300, 300}, {301, 300}, {9999, 5}, {777, 19}, {4805, 300},
};

// The body's output in a buffer framed by sentinels.
std::vector<double> run_sma(const Kernels& k, const std::vector<double>& x, std::size_t p) {
    std::vector<double> out(x.size() + 4, SENTINEL);
    k.sma(x.data(), x.size(), p, out.data());
    return out;
}
}  // namespace

TEST(kernels_sma) {
    for (const SmaShape& s : SMA_SHAPES) {
        const auto x = random_values(s.n, 11 + s.n * 31 + s.p);
        const auto got = run_sma(ref(), x, s.p);
        std::vector<double> want(s.n + 4, SENTINEL);
        brenzo::testing::ref_sma_laps(x.data(), s.n, s.p, want.data());
        same_column("sma n=" + std::to_string(s.n) + " p=" + std::to_string(s.p), got, want);
        const auto y = with_edges(s.n, 7 + s.n * 13 + s.p);
        matches_scalar("sma", [&](const Kernels& k) { return run_sma(k, y, s.p); });
    }
}
