// The chain's seeds against averages stepped one input at a time.
#include "core/blocks/ema_chain.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"
#include "kernel_twins.hpp"

namespace {

using namespace brenzo::core;

// One exponential average written out plainly: the mean of its first p
// inputs summed from -0.0, then fma(alpha, x, (1 - alpha) * v).
struct PlainEma {
    std::size_t p, count = 0;
    double alpha, oma, value = 0.0, seed = -0.0;
    PlainEma(std::size_t period, double a, double o) : p(period), alpha(a), oma(o) {}
    std::optional<double> step(double x) {
        if (count >= p) return value = std::fma(alpha, x, oma * value);
        seed = x + seed;
        if (++count < p) return std::nullopt;
        return value = seed / static_cast<double>(p);
    }
};

// Steps a chain of D plain averages until the last one seeds.
template <std::size_t D>
std::vector<double> stepped(const std::vector<double>& x, std::size_t p, double alpha, double oma, std::size_t& used) {
    std::vector<PlainEma> chain(D, PlainEma(p, alpha, oma));
    for (used = 0; used < x.size(); ++used) {
        std::optional<double> v = x[used];
        for (std::size_t k = 0; k < D && v; ++k) v = chain[k].step(*v);
        if (v) break;
    }
    ++used;
    std::vector<double> e;
    for (const PlainEma& a : chain) e.push_back(a.value);
    return e;
}

template <std::size_t D>
void check_chain(std::size_t p) {
    const auto x = brenzo::testing::walk(D * p + 10, 7 * p + D);
    const double alpha = 2.0 / (static_cast<double>(p) + 1.0), oma = 1.0 - alpha;
    std::size_t used = 0;
    const std::vector<double> want = stepped<D>(x, p, alpha, oma, used);
    CHECK_EQ(used, D * (p - 1) + 1);
    const std::array<double, D> got = ema_chain_seeds<D>(x.data(), p, alpha, oma);
    for (std::size_t k = 0; k < D; ++k)
        if (!brenzo::testing::same_bits(got[k], want[k]))
            brenzo::testing::fail(__FILE__, __LINE__,
                                  "chain of " + std::to_string(D) + ", period " + std::to_string(p) + ", average " +
                                      std::to_string(k));
}

TEST(ema_chain_seeds_match_stepped_averages) {
    for (std::size_t p : {1, 2, 3, 9, 30, 200}) {
        check_chain<1>(p);
        check_chain<2>(p);
        check_chain<3>(p);
    }
}

TEST(ema_chain_seeds_small_example) {
    // Period 2, alpha 2/3: e0 seeds on (1 + 3) / 2 = 2, then steps on 5 to
    // 2/3 * 5 + 1/3 * 2 = 4; e1 seeds on (2 + 4) / 2 = 3.
    const double x[3] = {1.0, 3.0, 5.0};
    const double alpha = 2.0 / 3.0;
    const std::array<double, 2> e = ema_chain_seeds<2>(x, 2, alpha, 1.0 - alpha);
    CHECK(std::fabs(e[0] - 4.0) < 1e-15);
    CHECK(std::fabs(e[1] - 3.0) < 1e-15);
}

TEST(take_chain_values_seeds_every_average) {
    ExponentialAverage a(3), b(3);
    take_chain_values<2>({&a, &b}, {1.5, -2.5});
    CHECK(a.seeded && b.seeded);
    CHECK_BITS(a.value, 1.5);
    CHECK_BITS(b.value, -2.5);
}

}  // namespace
