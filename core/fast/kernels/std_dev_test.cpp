// The steady-run rows of StdDev, on every set.
#include "kernel_inputs.hpp"

// The sets are compared with the scalar one only, not with a true deviation, so the starting state
// need not match the column.
TEST(kernels_stddev_rows) {
    for (const std::size_t p : {2u, 3u, 5u, 20u, 64u}) {
        for (const std::size_t n : {std::size_t{4}, std::size_t{12}, 4 * p, 4 * p + 4, std::size_t{2048}}) {
            for (int kind = 0; kind < 3; ++kind) {
                auto x = walk(n + p + 8, n + 11 * p + kind);
                // Rows p to 2p become equal if n allows: for p = 5 and n = 20, rows 5 to 10, so
                // the windows ending at 9 and 10 are flat. With n below p the run is cut at p + n.
                if (kind == 1)
                    for (std::size_t i = p + 1; i < p + n && i < p + 1 + p; ++i) x[i] = x[p];  // a window goes flat
                // The square of 1e200 overflows a double.
                if (kind == 2) x[p + n / 2] = 1e200;
                for (const std::size_t since : {std::size_t{0}, p - 1, p / 2}) {
                    matches_scalar("stddev_rows p=" + std::to_string(p) + " n=" + std::to_string(n),
                                   [&](const Kernels& k) {
                                       // The sums are made up; only the last value, x[p - 1],
                                       // comes from the column, as the row just before the first
                                       // one computed.
                                       StdDevRun run{100.0, 1.5, 40.0, 1e-9, x[p - 1], 1, since, p,
                                                     static_cast<double>(p), p * 0x1p-26, false};
                                       std::vector<double> out(n + p + 8, SENTINEL);
                                       const bool ok = k.stddev_rows(x.data(), p, p + n, &run, out.data());
                                       std::vector<double> v{static_cast<double>(ok)};
                                       // After a refusal only the flag is compared, not the
                                       // outputs or the state.
                                       if (!ok) return v;
                                       v.insert(v.end(), out.begin(), out.end());
                                       v.insert(v.end(), {run.anchor, run.s1, run.s2, run.floor, run.last,
                                                          static_cast<double>(run.run), static_cast<double>(run.since),
                                                          static_cast<double>(run.idle)});
                                       return v;
                                   });
                }
            }
        }
    }
}
