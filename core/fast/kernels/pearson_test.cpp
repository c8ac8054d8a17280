// The rolling correlation kernel against two passes in long double, on every set.
#include "kernel_inputs.hpp"

// ----- rolling correlation -----

namespace {

constexpr double PAIR_TOL = 0x1p-26;

// Output and scratch (5 * p doubles) start as sentinels, so a row the kernel leaves unwritten is
// not hidden behind a plausible zero.
std::vector<double> run_pearson(const Kernels& k, const std::vector<double>& a, const std::vector<double>& b,
                                std::size_t p) {
    std::vector<double> u(5 * p, SENTINEL), out(a.size(), SENTINEL);
    k.pearson(a.data(), b.data(), a.size(), p, PAIR_TOL, u.data(), out.data());
    return out;
}

// Correlation of each full window by two passes in long double.
long double ref_corr(const double* a, const double* b, std::size_t p) {
    // The means come first, then the sums around them. The factor 1 / p would cancel in the
    // quotient, so the sums stay undivided: 1, 2, 3 against 2, 4, 6 gives va = 2, vb = 8, c = 4
    // and 4 / sqrt(16) = 1.
    long double ma = 0, mb = 0, va = 0, vb = 0, c = 0;
    for (std::size_t i = 0; i < p; ++i) ma += a[i], mb += b[i];
    ma /= p;
    mb /= p;
    for (std::size_t i = 0; i < p; ++i) {
        va += (a[i] - ma) * (a[i] - ma);
        vb += (b[i] - mb) * (b[i] - mb);
        c += (a[i] - ma) * (b[i] - mb);
    }
    // Without variance on one side the quotient would be 0 / 0; such a window counts as 0.
    return va > 0 && vb > 0 ? c / std::sqrt(va * vb) : 0.0L;
}

}  // namespace

TEST(kernels_pearson_sets_agree) {
    for (std::size_t p : {2u, 3u, 5u, 15u, 16u, 17u, 31u, 64u})
        for (std::size_t len : lap_lengths(p)) {
            if (len < p) continue;
            const std::string what = " p=" + std::to_string(p) + " len=" + std::to_string(len);
            const auto a = walk(len, p * 7 + len), b = walk(len, p * 7 + len + 1);
            matches_scalar("pearson" + what, [&](const Kernels& k) { return run_pearson(k, a, b, p); });
            const auto c = with_stretches(len, p + len);
            matches_scalar("pearson, stretches" + what, [&](const Kernels& k) { return run_pearson(k, c, a, p); });
        }
}

TEST(kernels_pearson_against_two_passes) {
    for (std::size_t p : {2u, 3u, 5u, 16u, 17u, 64u}) {
        const std::size_t n = 40 * p + 7;
        const auto a = walk(n, p), noise = walk(n, p + 9);
        std::vector<double> b(n);
        // Half of a plus separate noise, so that the expected correlations are not simply 1 or 0.
        for (std::size_t i = 0; i < n; ++i) b[i] = 0.5 * a[i] + noise[i];
        const auto s = with_stretches(n, p + 3);
        for (const auto& [x, y] : {std::pair{a, b}, std::pair{s, b}, std::pair{b, s}}) {
            const auto out = run_pearson(ref(), x, y, p);
            // Every period here is at least 2, so row 0 ends no full window and must be NaN.
            bool ok = std::isnan(out[0]) || p == 1;
            for (std::size_t t = p - 1; t < n; ++t) {
                // The window ending at row t starts at t + 1 - p: for p = 5 the first one, at t =
                // 4, covers rows 0 to 4. A NaN output fails too, since its comparison is false.
                const long double want = ref_corr(x.data() + t + 1 - p, y.data() + t + 1 - p, p);
                ok = ok && std::fabs(out[t] - static_cast<double>(want)) <= 1e-9;
            }
            CHECK(ok);
        }
    }
}

TEST(kernels_pearson_near_the_bound_and_flat) {
    // Variances near 1e200 overflow their product: the roots are taken apart.
    std::vector<double> a(64), b(64);
    for (std::size_t i = 0; i < 64; ++i) {
        // The multipliers run from 0 to 10 and change from row to row, so no window of 8 is flat.
        a[i] = 1e99 * static_cast<double>((i * 37) % 11);
        b[i] = -2.0 * a[i];
    }
    a[5] = 1e100;
    b[5] = -2e100;
    check_each_set("pearson near the bound", [&](const Kernels& k) {
        const auto out = run_pearson(k, a, b, 8);
        bool ok = true;
        // b is -2 times a throughout, so each full window must correlate -1, and adding 1 leaves
        // only the error.
        for (std::size_t t = 7; t < 64; ++t) ok = ok && std::fabs(out[t] + 1.0) < 1e-12;
        // A flat series correlates 0 exactly, whatever the other does.
        std::vector<double> flat(64, 0.1);
        const auto z = run_pearson(k, flat, b, 8);
        for (std::size_t t = 7; t < 64; ++t) ok = ok && same_bits(z[t], 0.0);
        return ok;
    });
}
