// MFI's typical-price and index passes, on every set.
#include "kernel_inputs.hpp"

namespace {
// The pass's answer as a column: whether the rows are valid, the largest
// price magnitude where they are (else 0), then the typical prices.
std::vector<double> typical_answer(bool ok, double largest, const std::vector<double>& tp) {
    std::vector<double> r = {ok ? 1.0 : 0.0, ok ? largest : 0.0};
    r.insert(r.end(), tp.begin(), tp.end());
    return r;
}
}  // namespace

TEST(kernels_mfi_typical) {
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(4), std::size_t(7), std::size_t(513)}) {
        const Bars4 clean = bars4(n, n + 7);
        std::vector<double> vol(n);
        for (std::size_t i = 0; i < n; ++i) vol[i] = 100.0 + static_cast<double>((i * 37) % 91);
        for (std::size_t pos : {std::size_t(0), std::size_t(2), std::size_t(5), n - 1}) {
            // -1: clean; 0..7: a volume of -1, of -0.0 (valid), of infinity, a NaN close,
            // a low above the close, a high below it, a zero close of sign minus over a
            // low of +0.0 (valid), a large low of sign minus (the largest magnitude).
            for (int edit = -1; edit < 8; ++edit) {
                Bars4 b = clean;
                std::vector<double> v = vol;
                if (edit >= 0 && pos < n) {
                    double &h = b.h[pos], &l = b.l[pos], &c = b.c[pos];
                    switch (edit) {
                        case 0: v[pos] = -1.0; break;
                        case 1: v[pos] = -0.0; break;
                        case 2: v[pos] = INF; break;
                        case 3: c = QNAN; break;
                        case 4: l = c + 1.0; break;
                        case 5: h = c - 1.0; break;
                        case 6: h = 1.0, l = 0.0, c = -0.0; break;
                        default: l = -1e6, c = l + 1.0; break;
                    }
                }
                auto run = [&](const Kernels& k) {
                    std::vector<double> tp(n, SENTINEL);
                    double largest = SENTINEL;
                    const bool ok = k.mfi_typical(b.h.data(), b.l.data(), b.c.data(), v.data(), n, tp.data(), &largest);
                    return typical_answer(ok, largest, tp);
                };
                bool ok = true;
                double largest = 0.0;
                std::vector<double> tp(n);
                for (std::size_t i = 0; i < n; ++i) {
                    const double h = b.h[i], l = b.l[i], c = b.c[i];
                    tp[i] = h == l ? c : ((h + l) + c) / 3.0;
                    ok = ok && plain_bar_ok(c, h, l, c, false) && std::isfinite(v[i]) && v[i] >= 0.0;
                    largest = std::fmax(largest, std::fmax(h, -l));
                }
                const std::string what = "mfi_typical n=" + std::to_string(n) + " at " + std::to_string(pos) +
                                         " edit " + std::to_string(edit);
                same_column(what, run(ref()), typical_answer(ok, largest, tp));
                matches_scalar(what, run);
            }
        }
    }
}

TEST(kernels_mfi_index) {
    // Sums with the zeros of both signs, a NaN and an infinity among them.
    const double sums[] = {0.0, -0.0, 1.0, 3.5, 1e-300, 7e200, QNAN, INF};
    std::vector<double> p, q;
    for (double a : sums)
        for (double b : sums) p.push_back(a), q.push_back(b);
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(5), p.size()}) {
        auto run = [&](const Kernels& k) {
            std::vector<double> out(p.begin(), p.begin() + n);
            k.mfi_index(out.data(), q.data(), n);
            return out;
        };
        std::vector<double> want(n);
        for (std::size_t i = 0; i < n; ++i)
            want[i] = q[i] != 0.0 ? 100.0 - 100.0 / (p[i] / q[i] + 1.0) : (p[i] == 0.0 ? 50.0 : 100.0);
        const std::string what = "mfi_index n=" + std::to_string(n);
        same_column(what, run(ref()), want);
        matches_scalar(what, run);
    }
}
