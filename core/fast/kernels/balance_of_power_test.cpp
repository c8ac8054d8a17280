// The BalanceOfPower rows, on every set.
#include "kernel_inputs.hpp"

// ----- the column roads of BalanceOfPower, UltimateOscillator and MACDEXT -----

TEST(kernels_balance_of_power_rows) {
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(513), std::size_t(1300)}) {
        const Bars4 clean = bars4(n, n + 1);
        // The places sit on both sides of rows 512 and 1024 and near the start. For n = 0, n - 1
        // wraps to the largest size_t; like each place past the column it fails the pos < n test
        // below, so those rounds run on valid bars.
        std::vector<std::size_t> at = {0, 1, 4, 511, 512, 515, 1024, n - 1};
        for (std::size_t pos : at) {
            // Field -1 spoils nothing; 0 to 3 give an infinite open, a high below the low, a NaN
            // low and a close above the high.
            for (int field = -1; field < 4; ++field) {
                Bars4 b = clean;
                if (field >= 0 && pos < n) {
                    std::vector<double>* f[] = {&b.o, &b.h, &b.l, &b.c};
                    (*f[field])[pos] = field == 1 ? b.l[pos] - 1.0 : field == 2 ? QNAN : field == 0 ? INF : b.h[pos] + 1.0;
                }
                auto run = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t good = k.balance_of_power_rows(b.o.data(), b.h.data(), b.l.data(), b.c.data(), n,
                                                                     out.data());
                    // Rows from the failing one on are cut away, so a set may leave anything
                    // there; the count in front is compared with the values.
                    out.resize(good);
                    out.insert(out.begin(), static_cast<double>(good));
                    return out;
                };
                std::vector<double> want = {0.0};
                std::size_t i = 0;
                for (; i < n && plain_bar_ok(b.o[i], b.h[i], b.l[i], b.c[i], true); ++i) {
                    const double r = b.h[i] - b.l[i];
                    // A bar whose high equals its low answers 0 where the quotient would be 0 / 0.
                    want.push_back(r == 0.0 ? 0.0 : (b.c[i] - b.o[i]) / r);
                }
                want[0] = static_cast<double>(i);
                const std::string what = "balance_of_power_rows n=" + std::to_string(n) + " at " + std::to_string(pos);
                same_column(what, run(ref()), want);
                matches_scalar(what, run);
            }
        }
    }
}
