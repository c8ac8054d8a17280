// The weighted moving average kernel, on every set.
#include "kernel_inputs.hpp"

// ----- weighted moving average -----

TEST(kernels_wma) {
    for (std::size_t p : {1, 2, 5, 6, 7, 8, 9, 13, 40}) {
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

// Runs of equal prices on a cents grid, of every length up to past the
// window, falling at every lane and at a lap's first and last rows: a row
// whose p values up to it are equal answers that value exactly, every other
// row the weighted mean.
TEST(kernels_wma_level_rows) {
    for (std::size_t p : {2, 3, 4, 5, 6, 7, 8, 9, 12, 17}) {
        for (std::size_t n : {16 * p, 16 * p + 1, 16 * p + 7, 48 * p + 13}) {
            std::mt19937_64 g(1000 * p + n);
            std::uniform_int_distribution<std::size_t> len(1, p + 3);
            std::uniform_int_distribution<int> step(-3, 3);
            std::vector<double> x;
            int cents = 2000;
            while (x.size() < n) {
                for (std::size_t k = len(g); k > 0 && x.size() < n; --k) x.push_back(cents / 100.0);
                cents += step(g);
            }
            const std::string what = "wma level rows n=" + std::to_string(n) + " p=" + std::to_string(p);
            auto run = [&](const Kernels& k) {
                std::vector<double> out(n, SENTINEL);
                k.wma(x.data(), n, p, out.data());
                return out;
            };
            const auto got = run(ref());
            std::size_t level = 0;
            for (std::size_t i = p - 1; i < n; ++i) {
                std::size_t r = 1;
                while (r < p && x[i - r] == x[i]) ++r;
                if (r == p) {
                    ++level;
                    if (!same_bits(got[i], x[i]))
                        fail(__FILE__, __LINE__, what + ": level row " + std::to_string(i) + " is " + show(got[i]));
                    continue;
                }
                double num = 0.0;
                for (std::size_t j = 0; j < p; ++j) num += static_cast<double>(j + 1) * x[i + 1 - p + j];
                const double want = num / (static_cast<double>(p) * static_cast<double>(p + 1) / 2.0);
                CHECK(std::fabs(got[i] - want) <= 1e-12 * want);
            }
            // The column holds level rows, and rows that are not.
            CHECK(level > 0 && level < n + 1 - p);
            matches_scalar(what, run);
        }
    }
}

// The exact road: rows [0, n) of `in` (readable from 70 rows before row 0)
// on every set against the plain step. The leaving values are the column's
// own, p rows back; at row `due` and every 16 p rows after it both sums are
// the window's summed again, oldest first from -0.0; a row whose p (two or
// more) values up to it are equal answers its value. A block after which a
// sum is not finite, or where a value leaves a sum whose rest is below
// 2^-16 of it (p > 1), is refused; the rows of a block's whole rounds of
// eight without a re-sum are judged together (the largest value leaving
// against the smallest sum), the others row by row. A block where a sum is
// not finite before a re-sum is refused too. How much of the column lies
// before row 0 changes nothing.
TEST(kernels_wma_exact_is_the_plain_step) {
    for (std::size_t n : {std::size_t(0), std::size_t(7), std::size_t(512), std::size_t(1301)}) {
        auto cols = road_columns(n + 70, n);
        {
            // A spike that leaves its window, then equal values.
            auto x = walk(n + 70, n + 99);
            if (n > 300) {
                x[270] = 1e12;
                for (std::size_t i = 300; i < 340; ++i) x[i] = 92.12;
            }
            cols.push_back(x);
        }
        for (const auto& x : cols) {
            const double* in = x.data() + 70;
            for (std::size_t p : {1, 2, 5, 9, 14}) {
                const double pf = static_cast<double>(p);
                const double den = ((1.0 + pf) * pf) * 0.5;
                const std::size_t cycle = 16 * p;
                for (std::size_t due : {p + 3, std::size_t(100)}) {
                    auto wma = [&](const Kernels& k, std::size_t back) {
                        std::vector<double> out(n, SENTINEL);
                        double w = 7.5, s = 3.5, l = in[-1];
                        std::size_t r = 0;
                        const std::size_t done =
                            k.wma_exact(in, in - p, n, p, back, due, cycle, den, &w, &s, &l, &r, out.data());
                        return answer_of(done, {w, s, l, static_cast<double>(r)}, out);
                    };
                    struct Sums {
                        double w, s, last;
                        std::size_t run;
                        double big, small;
                    } st{7.5, 3.5, in[-1], 0, 0.0, INF};
                    auto is_due = [&](std::size_t i) { return i >= due && (i - due) % cycle == 0; };
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, st,
                        [&](Sums& t, std::size_t i, bool& ok) {
                            // Rows of a block's whole rounds of eight without a
                            // re-sum are judged together: the largest value
                            // leaving against the smallest sum; the others row
                            // by row.
                            const std::size_t b = i / 512 * 512, m = n - b < 512 ? n - b : 512;
                            const std::size_t r = b + (i - b) / 8 * 8;
                            bool together = r + 8 <= b + m;
                            for (std::size_t j = r; j < r + 8 && together; ++j) together = !is_due(j);
                            if (i == b) {
                                t.big = 0.0;
                                t.small = INF;
                            }
                            if (is_due(i)) {
                                ok = ok && fin(t.w) && fin(t.s);
                                double rs = -0.0, rw = -0.0;
                                for (std::size_t j = 0; j < p; ++j) {
                                    const double v = in[i + 1 - p + j];
                                    rs = rs + v;
                                    rw = rw + static_cast<double>(j + 1) * v;
                                }
                                t.s = rs;
                                t.w = rw;
                            } else {
                                t.w = (t.w - t.s) + pf * in[i];
                                t.s = (t.s - in[i - p]) + in[i];
                                if (together) {
                                    t.big = std::fmax(t.big, std::fabs(in[i - p]));
                                    t.small = std::fmin(t.small, std::fabs(t.s));
                                } else {
                                    ok = ok && !(p > 1 && std::fabs(in[i - p]) * 0x1p-16 > std::fabs(t.s));
                                }
                            }
                            t.run = in[i] == t.last ? t.run + 1 : 1;
                            t.last = in[i];
                            return p > 1 && t.run >= p ? in[i] : t.w / den;
                        },
                        [&](const Sums& t) {
                            return fin(t.w) && fin(t.s) && !(p > 1 && t.big * 0x1p-16 > t.small);
                        },
                        out);
                    const std::string what = "wma_exact p=" + std::to_string(p) + " due=" + std::to_string(due);
                    const auto want = answer_of(done, {st.w, st.s, st.last, static_cast<double>(st.run)}, out);
                    same_column(what, wma(ref(), 70), want);
                    same_column(what + " back=0", wma(ref(), 0), want);
                    matches_scalar(what, [&](const Kernels& k) { return wma(k, 70); });
                }
            }
        }
    }
}
