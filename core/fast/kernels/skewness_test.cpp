// The rolling skewness kernel against two passes in long double, on every set.
#include "kernel_inputs.hpp"

// ----- rolling skewness -----

namespace {

constexpr double SKEW_TOL = 0x1p-13;

// The scratch holds 3 * p doubles. It starts as sentinels like the output, so neither offers the
// kernel zeros it did not write itself.
std::vector<double> run_skewness(const Kernels& k, const std::vector<double>& x, std::size_t p) {
    std::vector<double> u(3 * p, SENTINEL), out(x.size(), SENTINEL);
    k.skewness(x.data(), x.size(), p, SKEW_TOL, u.data(), out.data());
    return out;
}

// Skewness of each full window by two passes in long double.
long double ref_skew(const double* w, std::size_t p) {
    // The mean comes first, then the second and third central moments, both divided by p. For the
    // window 0, 0, 3 the mean is 1, the deviations are -1, -1, 2, m2 = 6 / 3 = 2, m3 = 6 / 3 = 2,
    // and the result is 2 / (2 * sqrt(2)), about 0.707.
    long double m = 0, m2 = 0, m3 = 0;
    for (std::size_t i = 0; i < p; ++i) m += w[i];
    m /= p;
    for (std::size_t i = 0; i < p; ++i) {
        const long double d = w[i] - m;
        m2 += d * d;
        m3 += d * d * d;
    }
    m2 /= p;
    m3 /= p;
    // A flat window has m2 = 0, and the zero returned here stands in for 0 / 0.
    return m2 > 0 ? m3 / (m2 * std::sqrt(m2)) : 0.0L;
}

}  // namespace
TEST(kernels_skewness_sets_agree) {
    for (std::size_t p : LAP_PERIODS)
        for (std::size_t len : lap_lengths(p)) {
            // A column shorter than the period has no full window to compare.
            if (len < p) continue;
            const std::string what = " p=" + std::to_string(p) + " len=" + std::to_string(len);
            const auto x = walk(len, p * 31 + len);
            matches_scalar("skewness" + what, [&](const Kernels& k) { return run_skewness(k, x, p); });
            const auto y = with_stretches(len, p + len);
            matches_scalar("skewness, stretches" + what, [&](const Kernels& k) { return run_skewness(k, y, p); });
        }
}

TEST(kernels_skewness_against_two_passes) {
    for (std::size_t p : LAP_PERIODS) {
        for (const auto& x : {walk(40 * p + 7, p), with_stretches(40 * p + 7, p + 1)}) {
            const auto out = run_skewness(ref(), x, p);
            bool ok = true;
            // Rows before the first full window must be NaN. The bound is written i + 1 < p so
            // that nothing is subtracted from an unsigned value.
            for (std::size_t i = 0; i + 1 < p; ++i) ok = ok && std::isnan(out[i]);
            for (std::size_t t = p - 1; t < x.size(); ++t) {
                const long double want = ref_skew(x.data() + t + 1 - p, p);
                // The bound is absolute up to a magnitude of 1 and relative beyond it: an answer
                // of 5 may be off by 5e-8.
                ok = ok && std::fabs(out[t] - static_cast<double>(want)) <= 1e-8 * std::fmax(1.0, std::fabs(out[t]));
            }
            CHECK(ok);
        }
    }
}

TEST(kernels_skewness_flat_windows_are_zero) {
    // A flat column, and flat stretches after varying values (0.1 sums
    // inexactly): every flat window answers exactly 0.
    for (std::size_t p : {3u, 16u, 40u}) {
        std::vector<double> x = walk(30 * p, p);
        // For p = 16 this makes rows 80 to 143 flat. The check below starts at t = 96, whose
        // window covers rows 81 to 96 and so holds none of the walk.
        for (std::size_t i = 5 * p; i < 9 * p; ++i) x[i] = 0.1;
        for (std::size_t i = 20 * p; i < 30 * p; ++i) x[i] = 2.5;
        check_each_set("skewness flat p=" + std::to_string(p), [&](const Kernels& k) {
            const auto out = run_skewness(k, x, p);
            bool ok = true;
            for (std::size_t t = 6 * p; t < 9 * p; ++t) ok = ok && same_bits(out[t], 0.0);
            for (std::size_t t = 21 * p; t < 30 * p; ++t) ok = ok && same_bits(out[t], 0.0);
            // Here the column is flat from row 0, so the very first full window must already
            // answer 0, with no varying values before it.
            const auto flat = run_skewness(k, std::vector<double>(5 * p, 0.1), p);
            for (std::size_t t = p - 1; t < flat.size(); ++t) ok = ok && same_bits(flat[t], 0.0);
            return ok;
        });
    }
}
