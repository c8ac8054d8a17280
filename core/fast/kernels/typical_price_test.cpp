// The TypicalPrice rows, on every set.
#include "kernel_inputs.hpp"

TEST(kernels_typical_price_rows) {
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(513), std::size_t(1300)}) {
        const Bars4 clean = bars4(n, n + 7);  // with a stretch of one-price bars at 3.0
        // For n = 0, n - 1 wraps to the largest size_t. The test pos < n below then skips the
        // edit, as it does for each position past the end, and the column stays clean.
        std::vector<std::size_t> at = {0, 1, 4, 511, 512, 515, 1024, n - 1};
        for (std::size_t pos : at) {
            for (int field = -1; field < 4; ++field) {
                Bars4 b = clean;
                if (field >= 0 && pos < n) {
                    // The close is listed twice because it is broken in two ways: above the high
                    // (field 2) and below the low (field 3).
                    std::vector<double>* f[] = {&b.h, &b.l, &b.c, &b.c};
                    (*f[field])[pos] = field == 0 ? QNAN : field == 1 ? -INF : field == 2 ? b.h[pos] + 1.0
                                                                                           : b.l[pos] - 1.0;
                }
                auto run = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t good = k.typical_price_rows(b.h.data(), b.l.data(), b.c.data(), n, out.data());
                    // Only the rows the kernel counts as done are compared; their number goes in
                    // front.
                    out.resize(good);
                    out.insert(out.begin(), static_cast<double>(good));
                    return out;
                };
                std::vector<double> want = {0.0};
                std::size_t i = 0;
                // The first bad bar ends the rows. A one-price bar takes its close, since the
                // division can round: three times 0.1, summed and divided by 3, gives
                // 0.10000000000000002.
                for (; i < n && plain_bar_ok(b.c[i], b.h[i], b.l[i], b.c[i], false); ++i)
                    want.push_back(b.h[i] == b.l[i] ? b.c[i] : ((b.h[i] + b.l[i]) + b.c[i]) / 3.0);
                want[0] = static_cast<double>(i);
                const std::string what = "typical_price_rows n=" + std::to_string(n) + " at " + std::to_string(pos);
                same_column(what, run(ref()), want);
                matches_scalar(what, run);
            }
        }
    }
}
