// The awesome oscillator's row kernels, on every set: the medians of valid
// rows, the first value equal to one of the two before it, the differences
// with the rows near zero found.
#include "kernel_inputs.hpp"

TEST(kernels_median_rows) {
    // Magnitudes about half the largest double (whose sum overflows), signed
    // zeros, subnormals, and rows that break a rule.
    const double half = 0x1.fffffffffffffp+1022;
    const double wide[] = {half, std::nextafter(half, INF), DBL_MAX, -DBL_MAX, -half, 0.0, -0.0, 5e-324, 1.0};
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(515), std::size_t(1300)}) {
        std::mt19937_64 g(n);
        std::vector<double> h(n), l(n);
        for (std::size_t i = 0; i < n; ++i) {
            double a = i % 5 ? 100.0 + std::ldexp(static_cast<double>(g() % 4096), -9) : wide[g() % std::size(wide)];
            double c = i % 5 ? a - std::ldexp(static_cast<double>(g() % 512), -9) : wide[g() % std::size(wide)];
            h[i] = a > c ? a : c;
            l[i] = a > c ? c : a;
        }
        for (std::size_t pos : {std::size_t(0), std::size_t(2), std::size_t(511), std::size_t(514), n}) {
            for (int spoil = 0; spoil < 4; ++spoil) {
                std::vector<double> hh = h, ll = l;
                if (pos < n) {
                    if (spoil == 0) hh[pos] = QNAN;
                    else if (spoil == 1) ll[pos] = -INF;
                    else if (spoil == 2) ll[pos] = hh[pos] + 1.0;
                    else hh[pos] = INF;
                }
                auto run = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t good = k.median_rows(hh.data(), ll.data(), n, out.data());
                    out.resize(good);
                    out.insert(out.begin(), static_cast<double>(good));
                    return out;
                };
                // The plain reference: the rows before the first bad one, each
                // the midpoint the step takes.
                std::vector<double> want = {0.0};
                std::size_t i = 0;
                for (; i < n && std::isfinite(hh[i]) && std::isfinite(ll[i]) && ll[i] <= hh[i]; ++i)
                    want.push_back(midpoint(hh[i], ll[i]));
                want[0] = static_cast<double>(i);
                const std::string what = "median_rows n=" + std::to_string(n) + " spoil " + std::to_string(spoil) +
                                         " at " + std::to_string(pos);
                same_column(what, run(ref()), want);
                matches_scalar(what, run);
            }
        }
    }
}

TEST(kernels_near_repeat) {
    // Values unlike the two before them, with one equal to the value one or
    // two rows back planted at each row in turn (the first two rows compare
    // with the two values before the column); -0.0 equals 0.0.
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(9), std::size_t(40)}) {
        std::vector<double> base(n + 2);
        for (std::size_t i = 0; i < n + 2; ++i) base[i] = static_cast<double>(i % 3) + static_cast<double>(i) * 0.125;
        for (std::size_t at = 0; at <= n; ++at) {
            for (std::size_t back : {1, 2}) {
                std::vector<double> x = base;
                if (at < n) x[at + 2] = x[at + 2 - back];
                if (at < n && back == 2 && x[at + 2] == 0.0) x[at + 2] = -0.0;
                std::size_t want = 0;
                while (want < n && x[want + 2] != x[want + 1] && x[want + 2] != x[want]) ++want;
                check_each_set("near_repeat n=" + std::to_string(n) + " at " + std::to_string(at),
                               [&](const Kernels& k) { return k.near_repeat(x.data() + 2, n) == want; });
            }
        }
    }
}

TEST(kernels_difference_rows) {
    // Means near 5,000 whose differences are ordinary, with one row planted:
    // an exact zero, a difference exactly on the bound (2 against 2^-20 of
    // 2^21) and one just beyond it.
    const double share = 0x1p-20;
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(64), std::size_t(67)}) {
        std::mt19937_64 g(n + 5);
        std::vector<double> f(n), s(n);
        for (std::size_t i = 0; i < n; ++i) {
            f[i] = 5000.0 + std::ldexp(static_cast<double>(g() % 4096), -6);
            s[i] = 5000.0 - std::ldexp(static_cast<double>(g() % 4096 + 1), -6);
        }
        for (std::size_t pos : {std::size_t(0), std::size_t(2), std::size_t(63), std::size_t(66), n}) {
            for (int plant = 0; plant < 3; ++plant) {
                std::vector<double> a = f, b = s;
                if (pos < n) {
                    a[pos] = plant == 0 ? 4096.0 : 0x1p20 + 1.0;
                    b[pos] = plant == 0 ? 4096.0 : plant == 1 ? 0x1p20 - 1.0 : 0x1p20 - 1.0 - 0x1p-32;
                }
                auto run = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    const bool near = k.difference_rows(a.data(), b.data(), n, share, out.data());
                    out.insert(out.begin(), near ? 1.0 : 0.0);
                    return out;
                };
                std::vector<double> want = {0.0};
                for (std::size_t i = 0; i < n; ++i) {
                    const double d = a[i] - b[i];
                    want.push_back(d);
                    if (std::fabs(d) <= share * (std::fabs(a[i]) + std::fabs(b[i]))) want[0] = 1.0;
                }
                // A zero and a difference on the bound are near; one beyond it is not.
                if (pos < n) CHECK(want[0] == (plant < 2 ? 1.0 : 0.0));
                const std::string what = "difference_rows n=" + std::to_string(n) + " plant " + std::to_string(plant);
                same_column(what, run(ref()), want);
                matches_scalar(what, run);
            }
        }
    }
}
