// The two exact means of TRIMA's steady runs, and the vectorised TRIMA, on
// every set.
#include "kernel_inputs.hpp"

namespace {
// The steady road's two means over rows [0, n) of a column (a values before
// row 0 readable, `before` the b first-mean values before it): the first
// over the column onto a tape after them, the second over the tape, its
// leaving values b back; the rows both did, the states after and the
// second one's outputs of those rows.
std::vector<double> two_means(const Kernels& k, const double* in, std::size_t n, std::size_t a, std::size_t b,
                              const std::vector<double>& before, double s1, double s2) {
    std::vector<double> tape(before);
    tape.resize(b + n, SENTINEL);
    MeanRows one{s1, INFINITY, 0.0, 5, 0, false}, two{s2, INFINITY, 0.0, 9, 0, false};
    std::vector<double> out(n, SENTINEL);
    const std::size_t m = k.mean_rows(in, in - a, n, a, 16 * a, false, &one, tape.data() + b);
    const std::size_t done = k.mean_rows(tape.data() + b, tape.data(), m, b, 16 * b, false, &two, out.data());
    return answer_of(done, {static_cast<double>(m), one.sum, two.sum, static_cast<double>(two.since)}, out);
}
}  // namespace

TEST(kernels_trima_means) {
    for (const std::size_t p : {1u, 2u, 5u, 14u, 33u, 301u}) {
        const std::size_t a = p - p / 2, b = p / 2 + 1;
        for (const std::size_t n : {4u, 16u, 100u, 2048u, 6001u}) {
            // A walk, the same on a cent grid, and one a spike of 1e12 leaves.
            std::vector<std::vector<double>> cols{walk(n + a, n + 3 * p), walk(n + a, n + 3 * p)};
            for (double& v : cols[1]) v = std::round(v * 100.0) / 100.0;
            cols.push_back(cols[0]);
            cols[2][a + n / 2] = 1e12;
            for (std::size_t c = 0; c < cols.size(); ++c) {
                const double* in = cols[c].data() + a;
                // The first mean's values before row 0 (the second takes them as they are).
                std::vector<double> before(b);
                for (std::size_t j = 0; j < b; ++j) before[j] = in[-1] + 0.01 * static_cast<double>(j);
                double s1 = -0.0, s2 = -0.0;
                for (std::size_t j = a; j > 0; --j) s1 = s1 + in[-static_cast<std::ptrdiff_t>(j)];
                for (const double v : before) s2 = s2 + v;
                const std::string what = "trima means p=" + std::to_string(p) + " n=" + std::to_string(n) +
                                         " column " + std::to_string(c);
                const auto got = two_means(ref(), in, n, a, b, before, s1, s2);
                const std::size_t done = static_cast<std::size_t>(got[0]);
                if (c < 2) CHECK(done == n);
                // Against the plain step of each mean, the second over the first one's values.
                brenzo::testing::RefMean one{s1, 0.0, 5, 0}, two{s2, 0.0, 9, 0};
                std::vector<double> mid(before), want(n, SENTINEL);
                mid.resize(b + n);
                brenzo::testing::ref_mean_step(in, static_cast<std::size_t>(got[1]), a, 16 * a, false, one,
                                               mid.data() + b);
                brenzo::testing::ref_mean_step(mid.data() + b, done, b, 16 * b, false, two, want.data());
                same_column(what, got, answer_of(done, {got[1], one.sum, two.sum, static_cast<double>(two.since)}, want));
                matches_scalar(what, [&](const Kernels& k) { return two_means(k, in, n, a, b, before, s1, s2); });
            }
        }
    }
}

TEST(kernels_trima_fast) {
    for (const std::size_t p : {1u, 2u, 5u, 14u, 33u}) {
        const std::size_t a = p - p / 2, b = p / 2 + 1;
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
