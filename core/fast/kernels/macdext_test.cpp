// The MACDEXT rows, on every set.
#include "kernel_inputs.hpp"

// Checks the MACDEXT kernels against plain loops written out row by row, then holds every set to
// the scalar answer. One kernel forms rows from a ready line and signal, one runs the two simple
// means and, if asked, the signal's mean over a ring, and one overwrites rows that end a long run
// of equal lines. The state carried between calls (sums, counters, ring, head, last value and run)
// is appended to the output, so a wrong state fails the test even when the rows agree.
TEST(kernels_macdext_rows) {
    for (std::size_t n : {std::size_t(0), std::size_t(7), std::size_t(16), std::size_t(23), std::size_t(1000)}) {
        // The rows from a line and a signal with holes.
        auto line = walk(n, n + 2), g = walk(n, n + 3);
        // The holes start at row 0, so the kernel has to look past the first row to answer that
        // any signal is present.
        for (std::size_t i = 0; i < n; i += 5) g[i] = QNAN;
        auto rows = [&](const Kernels& k) {
            std::vector<double> out(3 * n, SENTINEL);
            const bool any = k.macd_line_rows(line.data(), g.data(), n, out.data());
            out.push_back(any ? 1.0 : 0.0);
            return out;
        };
        std::vector<double> want;
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            const bool has = !std::isnan(g[i]);
            any = any || has;
            // A missing signal blanks the whole row, its line included, although the line itself
            // is known.
            if (has) want.insert(want.end(), {line[i], g[i], line[i] - g[i]});
            else want.insert(want.end(), {QNAN, QNAN, QNAN});
        }
        want.push_back(any ? 1.0 : 0.0);
        same_column("macd_line_rows n=" + std::to_string(n), rows(ref()), want);
        matches_scalar("macd_line_rows n=" + std::to_string(n), rows);

        // The simple means, with and without the signal's ring, through
        // several re-sums of each; a walk, and one that halts at 0.5 (the
        // line then repeats its value) for 60 rows from row `at`, at
        // several offsets within a group of eight rows.
        const std::size_t periods[][3] = {{12, 26, 9}, {1, 2, 1}, {3, 5, 40}};
        for (const std::size_t* p : periods) {
            // An `at` of n means no halt. The others start 2, 0, 3 and 5 rows into a group of
            // eight, and the last halt is cut off by the end of the column.
            for (std::size_t at : {n, std::size_t(2), std::size_t(400), std::size_t(403), std::size_t(941)}) {
              // Without and with a spike (a value 10^13 times the walk's)
              // some rows after the halt's start: it enters and leaves each
              // sum, and the line's spike the signal's.
              for (bool spiked : {false, true}) {
                // A spike must lie within the column, so the run without a halt has no spiked
                // twin.
                if (at > n || (spiked && at + 9 >= n)) continue;
                const std::size_t pf = p[0], ps = p[1], pg = p[2];
                // ps extra values stand before the column, because the first rows already subtract
                // values that left their windows before row 0.
                auto x = walk(n + ps, n + pf);
                for (std::size_t i = at; i < at + 60 && i < n; ++i) x[ps + i] = 0.5;
                // The spike sits among halted values. With at = 400 it enters on row 409, leaves
                // the 12-row window on row 421 and the 26-row one on row 435, both still within
                // the halt.
                if (spiked) x[ps + at + 9] = 1e13;
                const double* in = x.data() + ps;
                // Every counter starts below 16 times its period, or the equality test that
                // triggers the re-sum would be missed. Unequal starts spread the re-sums: periods
                // 12, 26 and 9 first re-sum on rows 186, 408 and 140.
                const std::size_t start_since[3] = {5 % (16 * pf), 7 % (16 * ps), 3 % (16 * pg)};
                for (bool signal : {false, true}) {
                    auto run = [&](const Kernels& k) {
                        std::vector<double> ring(pg);
                        for (std::size_t j = 0; j < pg; ++j) ring[j] = 0.01 * static_cast<double>(j);
                        std::size_t head = pg / 2;
                        // These sums are not those of their windows, so a re-sum made a row early
                        // or late shows in the output.
                        double sums[3] = {11.0, 27.0, 0.5};
                        std::size_t since[3] = {start_since[0], start_since[1], start_since[2]};
                        std::vector<double> out(signal ? 3 * n : n, SENTINEL), line_out(n, SENTINEL);
                        // Without the signal the ring, the head and the separate line column are
                        // null, and the output is one column instead of three.
                        const bool repeats = k.macdext_means(in, n, p, sums, since, signal ? ring.data() : nullptr,
                                                             signal ? &head : nullptr, out.data(),
                                                             signal ? line_out.data() : nullptr);
                        out.push_back(repeats ? 1.0 : 0.0);
                        out.insert(out.end(), sums, sums + 3);
                        for (std::size_t c : since) out.push_back(static_cast<double>(c));
                        out.insert(out.end(), ring.begin(), ring.end());
                        out.push_back(static_cast<double>(head));
                        if (signal) out.insert(out.end(), line_out.begin(), line_out.end());
                        return out;
                    };
                    // The plain steps of the three running means.
                    std::vector<double> ring(pg);
                    for (std::size_t j = 0; j < pg; ++j) ring[j] = 0.01 * static_cast<double>(j);
                    std::size_t head = pg / 2;
                    double sf = 11.0, ss = 27.0, sg = 0.5;
                    std::size_t cf = start_since[0], cs = start_since[1], cg = start_since[2];
                    std::vector<double> want, lines;
                    bool repeats = false;
                    for (std::size_t i = 0; i < n; ++i) {
                        auto resum = [&](std::size_t q) {
                            // Values are added from oldest to newest, since another order could
                            // round to a different sum.
                            double r = -0.0;
                            for (std::size_t k = 0; k < q; ++k) r = r + in[i + 1 - q + k];
                            return r;
                        };
                        // A value leaving a rest below 2^-16 of it (a
                        // spike) re-sums its window at once.
                        auto spike = [](double old, double rest, std::size_t q) {
                            // Near 1e13 doubles are about 0.002 apart, so a sum that held the
                            // spike has lost its low digits, and subtracting the spike does not
                            // bring them back. Twelve halted values leave 6, and 65536 * 6 is far
                            // below 1e13, so the window is summed again.
                            return q > 1 && std::fabs(old) > 65536.0 * std::fabs(rest);
                        };
                        // The old value is subtracted before the new one is added; the other order
                        // could round differently. The spike test then looks at the sum with the
                        // new value already in it.
                        sf = in[i] + (sf - in[i - pf]);
                        if (spike(in[i - pf], sf, pf)) sf = resum(pf);
                        // A spike's re-sum does not reset the counter, so the regular re-sums keep
                        // their rows whatever the data.
                        if (++cf == 16 * pf) sf = resum(pf), cf = 0;
                        ss = in[i] + (ss - in[i - ps]);
                        if (spike(in[i - ps], ss, ps)) ss = resum(ps);
                        if (++cs == 16 * ps) ss = resum(ps), cs = 0;
                        const double m = sf / static_cast<double>(pf) - ss / static_cast<double>(ps);
                        if (!signal) {
                            want.push_back(m);
                            continue;
                        }
                        // The head marks the oldest line. Once that is overwritten and the head
                        // moved on, it marks the oldest again, so both re-sums below read the ring
                        // from oldest to newest, the new line included.
                        const double old = ring[head];
                        ring[head] = m;
                        head = (head + 1) % pg;
                        sg = m + (sg - old);
                        if (spike(old, sg, pg)) {
                            double r = -0.0;
                            for (std::size_t k = 0; k < pg; ++k) r = r + ring[(head + k) % pg];
                            sg = r;
                        }
                        if (++cg == 16 * pg) {
                            double r = -0.0;
                            for (std::size_t k = 0; k < pg; ++k) r = r + ring[(head + k) % pg];
                            sg = r;
                            cg = 0;
                        }
                        const double v = sg / static_cast<double>(pg);
                        // Row 0 has no earlier line to be compared with. On a halt both windows
                        // are full from row at + ps - 1 and the next row can repeat the line: at =
                        // 400 and ps = 26 give rows 425 and 426.
                        repeats = repeats || (i > 0 && m == want[3 * i - 3]);
                        want.insert(want.end(), {m, v, m - v});
                        lines.push_back(m);
                    }
                    // The order from here on must follow the one in which `run` appends its
                    // results. Without the signal, the ring, its head, sum and counter are
                    // expected back unchanged.
                    want.push_back(repeats ? 1.0 : 0.0);
                    want.insert(want.end(), {sf, ss, sg, static_cast<double>(cf), static_cast<double>(cs),
                                             static_cast<double>(cg)});
                    want.insert(want.end(), ring.begin(), ring.end());
                    want.push_back(static_cast<double>(head));
                    want.insert(want.end(), lines.begin(), lines.end());
                    const std::string what = "macdext_means n=" + std::to_string(n) + " pf=" + std::to_string(pf) +
                                             " halt at " + std::to_string(at) + (spiked ? " spiked" : "") +
                                             (signal ? " with the signal" : "");
                    // A halt of 60 rows repeats the line; a walk does not.
                    if (signal && !spiked) CHECK_EQ(repeats, at + ps + 2 < n);
                    same_column(what, run(ref()), want);
                    matches_scalar(what, run);
                }
              }
            }
        }
    }
}

// The runs of equal values: the rows ending a run of q or more, from a run
// carried in, against a plain count row by row.
TEST(kernels_macdext_levels) {
    struct Case {
        const char* what;
        std::vector<double> v;
        std::size_t q;
        double last;
        std::size_t run;
    };
    std::vector<double> grid(300), runs(300), flat(40, 0.1), walk_v = walk(300, 7);
    // The index grows by 2 or 3 each row, so neighbours always differ modulo 5 while values two
    // rows apart may be equal. No row of the grid cases is level.
    for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = 0.01 * static_cast<double>((i * 7 / 3) % 5);
    for (std::size_t i = 0; i < runs.size(); ++i) runs[i] = static_cast<double>(i / 9 % 3);  // runs of 9
    // Carried runs shift the first level row. With q = 12 and 5 rows carried in, only rows 6 to 8
    // are level; the flat column with q = 45 and 7 carried in is level from row 37; the short one
    // reaches 8 on row 1 and starts afresh on row 2.
    const Case cases[] = {
        {"walk", walk_v, 5, 0.0, 0},
        {"grid q=2", grid, 2, 0.0, 0},
        {"grid q=3", grid, 3, 0.02, 4},
        {"runs of 9, q=9", runs, 9, 0.0, 0},
        {"runs of 9, q=10 (none)", runs, 10, 0.0, 0},
        {"runs of 9, carried in", runs, 12, 0.0, 5},
        {"flat, q=30", flat, 30, 0.1, 0},
        {"flat, carried in, q=45", flat, 45, 0.1, 7},
        {"flat, q=1", flat, 1, 0.1, 3},
        {"short", {1.0, 1.0, 2.0}, 8, 1.0, 6},
    };
    for (const Case& c : cases) {
        const std::size_t n = c.v.size();
        std::vector<double> want(3 * n, SENTINEL);
        double l = c.last;
        std::size_t r = c.run;
        bool any = false;
        for (std::size_t k = 0; k < n; ++k) {
            // The first row continues the carried run only if it equals the carried value;
            // otherwise it starts a run of one.
            r = c.v[k] == l ? r + 1 : 1;
            l = c.v[k];
            // A window of one is never level, although its run is still counted and handed back.
            if (r >= c.q && c.q >= 2) {
                any = true;
                // The mean of q equal lines is the line itself, so the signal takes its value and
                // the difference is 0.0. The row's first slot stays at SENTINEL: the kernel must
                // not write the line.
                want[3 * k + 1] = l;
                want[3 * k + 2] = 0.0;
            }
        }
        // The last value and its run are compared too, as they are what a following call would
        // carry in.
        want.insert(want.end(), {any ? 1.0 : 0.0, l, static_cast<double>(r)});
        auto run = [&](const Kernels& k) {
            std::vector<double> out(3 * n, SENTINEL);
            double last = c.last;
            std::size_t count = c.run;
            const bool level = k.macdext_levels(c.v.data(), n, c.q, &last, &count, out.data());
            out.insert(out.end(), {level ? 1.0 : 0.0, last, static_cast<double>(count)});
            return out;
        };
        same_column(std::string("macdext_levels ") + c.what, run(ref()), want);
        matches_scalar(std::string("macdext_levels ") + c.what, run);
    }
}
