// The UltimateOscillator rows, on every set.
#include "kernel_inputs.hpp"

TEST(kernels_ultimate_oscillator_rows) {
    struct Windows {
        std::size_t s, m, l;
    };
    for (const Windows& w : {Windows{7, 14, 28}, Windows{28, 1, 7}, Windows{1, 1, 1}, Windows{3, 2048, 5}}) {
        const std::size_t mx = std::max({w.s, w.m, w.l});
        for (std::size_t n : {std::size_t(0), std::size_t(5), std::size_t(600), std::size_t(5000)}) {
            Bars4 b = bars4(mx + 1 + n, n + mx);
            for (std::size_t pos : {std::size_t(0), std::size_t(17), n / 2, n - 1, std::size_t(4095)}) {
                Bars4 y = b;
                if (pos < n && pos != 17) y.c[mx + 1 + pos] = pos % 2 ? QNAN : y.h[mx + 1 + pos] + 1.0;
                const double* h = y.h.data() + mx + 1;
                const double* l = y.l.data() + mx + 1;
                const double* c = y.c.data() + mx + 1;
                const std::size_t windows[3] = {w.s, w.m, w.l};
                auto run = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double sums[6] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
                    const std::size_t good = k.ultimate_oscillator_rows(h, l, c, n, windows, sums, out.data());
                    out.resize(good);
                    out.insert(out.begin(), sums, sums + 6);
                    out.insert(out.begin(), static_cast<double>(good));
                    return out;
                };
                // The plain rows: pairs against the previous close, the sums
                // (s + new) - leaving, a sum whose window's pairs are all
                // without it set to zero (the newest pairs without range and
                // without pressure counted from the window's on, up to mx),
                // the ratios and the division by 7.
                auto pair = [&](std::ptrdiff_t i) {
                    const double p = c[i - 1];
                    const double lo = l[i] < p ? l[i] : p, hi = h[i] > p ? h[i] : p;
                    return std::pair{c[i] - lo, hi - lo};
                };
                double s[6] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
                std::size_t flat = 0, still = 0;
                for (std::ptrdiff_t j = -1; j >= -static_cast<std::ptrdiff_t>(mx) && pair(j).second == 0.0; --j) ++flat;
                for (std::ptrdiff_t j = -1; j >= -static_cast<std::ptrdiff_t>(mx) && pair(j).first == 0.0; --j) ++still;
                std::vector<double> vals;
                std::size_t i = 0;
                for (; i < n && plain_bar_ok(c[i], h[i], l[i], c[i], false); ++i) {
                    const auto [bp, tr] = pair(static_cast<std::ptrdiff_t>(i));
                    flat = tr != 0.0 ? 0 : std::min(flat + 1, mx);
                    still = bp != 0.0 ? 0 : std::min(still + 1, mx);
                    const std::size_t ws[3] = {w.s, w.m, w.l};
                    for (int k = 0; k < 3; ++k) {
                        const auto [ob, ot] = pair(static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(ws[k]));
                        s[2 * k] = (s[2 * k] + bp) - ob;
                        s[2 * k + 1] = (s[2 * k + 1] + tr) - ot;
                        if (still >= ws[k]) s[2 * k] = 0.0;
                        if (flat >= ws[k]) s[2 * k + 1] = 0.0;
                    }
                    const double a = s[1] == 0.0 ? 2.0 : (s[0] / s[1]) * 4.0;
                    const double m = s[3] == 0.0 ? 1.0 : (s[2] / s[3]) * 2.0;
                    const double lv = s[5] == 0.0 ? 0.5 : s[4] / s[5];
                    vals.push_back((((m + a) + lv) * 100.0) / 7.0);
                }
                std::vector<double> want = {static_cast<double>(i)};
                want.insert(want.end(), s, s + 6);
                want.insert(want.end(), vals.begin(), vals.end());
                const std::string what = "ultimate_oscillator_rows w=" + std::to_string(mx) + " n=" + std::to_string(n) +
                                         " bad at " + std::to_string(pos);
                same_column(what, run(ref()), want);
                matches_scalar(what, run);
            }
        }
    }
}
