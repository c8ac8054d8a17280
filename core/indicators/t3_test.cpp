#include "core/indicators/t3.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/cpu.hpp"
#include "core/fast/kernels.hpp"
#include "core/traits.hpp"

using namespace brenzo::core;

namespace {
// A random walk with NaN, infinities and overflowing values sprinkled in, so
// the chain meets every path: skipped inputs and non-finite stages.
std::vector<double> rough_series(std::size_t n, unsigned seed) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> step;
    std::vector<double> x(n);
    double s = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        s += step(g);
        x[i] = s;
        if (i % 97 == 13) x[i] = std::nan("");
        if (i % 211 == 50) x[i] = std::numeric_limits<double>::infinity();
        if (i % 331 == 100) x[i] = 1.7e308;
        if (i % 331 == 101) x[i] = -1.7e308;
    }
    return x;
}
}  // namespace

TEST(t3_batch_equals_updates_through_overflow) {
    const std::vector<double> x = rough_series(3000, 3);
    T3 a = T3::create(4, 0.7).value();
    T3 b = T3::create(4, 0.7).value();
    std::vector<double> out(x.size());
    b.batch(x.data(), x.size(), out.data(), out.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::optional<double> v = a.update(x[i]);
        if (v)
            CHECK_BITS(out[i], *v);
        else
            CHECK(std::isnan(out[i]));
    }
    for (std::size_t k = 0; k < 6; ++k) CHECK_BITS(a.e[k].value, b.e[k].value);
    CHECK(a.last == b.last);
}

TEST(t3_chain_bodies_agree) {
    if (!cpu_has_avx2_fma()) return;
    const std::vector<double> x = rough_series(5000, 8);
    const double c[4] = {-0.343, 2.499, -6.069, 4.913};
    double va[6] = {100, 100, 100, 100, 100, 100}, vb[6] = {100, 100, 100, 100, 100, 100};
    std::vector<double> oa(x.size()), ob(x.size());
    double la = 0.0, lb = 0.0;
    const std::size_t wa = fast::t3_chain_portable(x.data(), x.size(), 0.4, 0.6, c, va, oa.data(), &la);
    const std::size_t wb = fast::t3_chain_avx2(x.data(), x.size(), 0.4, 0.6, c, vb, ob.data(), &lb);
    CHECK_EQ(wa, wb);
    CHECK_BITS(la, lb);
    for (std::size_t k = 0; k < 6; ++k) CHECK_BITS(va[k], vb[k]);
    for (std::size_t i = 0; i < x.size(); ++i) CHECK_BITS(oa[i], ob[i]);
}

TEST(ordered_window_sums_bodies_agree_with_scalar) {
    std::mt19937_64 g(5);
    std::uniform_real_distribution<double> u(0.0, 3.0);
    for (std::size_t m : {1u, 2u, 7u, 10u, 33u}) {
        const std::size_t count = 203;
        std::vector<double> d(count + m + 1);
        for (double& v : d) v = u(g);
        std::vector<double> p(count), a(count);
        fast::ordered_window_sums_portable(d.data(), m, count, p.data());
        for (std::size_t t = 0; t < count; ++t) {
            double s = -0.0;
            for (std::size_t k = 1; k <= m; ++k) s = s + d[t + k];
            CHECK_BITS(p[t], s);
        }
        if (!cpu_has_avx2_fma()) continue;
        fast::ordered_window_sums_avx2(d.data(), m, count, a.data());
        for (std::size_t t = 0; t < count; ++t) CHECK_BITS(a[t], p[t]);
    }
}
