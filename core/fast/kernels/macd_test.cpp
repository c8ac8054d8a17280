// The exact roads of the fast/slow average oscillators and MACD's judged fast rows, on every set.
#include "kernel_inputs.hpp"

// ----- the exact roads of the fast/slow average oscillators, and MACD's
// judged look-ahead -----

TEST(kernels_ema_pair_exact_is_the_plain_step) {
    // The sizes take in an empty column, one shorter than a block, exactly one block of 512 rows,
    // and two blocks with 277 rows left over.
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(512), std::size_t(1301)}) {
        for (const auto& x : road_columns(n, n + 5)) {
            for (const double fp : {1.0, 3.0, 12.0}) {
                const double af = 2.0 / (fp + 1.0), as = 2.0 / (2.0 * fp + 2.0), ag = 2.0 / (fp + 2.0);
                // Each pair is a weight and its complement: fp = 12 gives 2/13, 1/13 and 1/7, the
                // weights of periods 12, 25 and 13. The last two slots are the settling tolerances
                // of the next test. At zero they ask for both averages to equal the input, where
                // the plain difference is 0.0 anyway, so the reference below can leave that rule
                // out.
                const double c[8] = {af, 1.0 - af, as, 1.0 - as, ag, 1.0 - ag, 0.0, 0.0};
                // Forms 0 and 1 answer the line, as a difference or in percent of the slow
                // average. Form 2 answers line, signal and their difference in three columns, and
                // forms 3 and 4 that difference alone, from the plain and the percent line.
                for (int form = 0; form < 5; ++form) {
                    const std::size_t width = form == 2 ? 3 : 1;
                    auto run = [&](const Kernels& k) {
                        std::vector<double> out(width * n, SENTINEL);
                        // The fifth slot is the previous input. NaN equals no value, so the first
                        // row can never count as a repeat; the slot is left out of the answer.
                        double st[5] = {100.5, 99.0, 0.25, 7.0, __builtin_nan("")};
                        const std::size_t done = k.ema_pair_exact(form, x.data(), n, c, st, out.data());
                        // A kernel may stop before the end of the column, so only the rows it
                        // reports as done are compared.
                        std::vector<double> rows(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(width * done));
                        return answer_of(done, {st[0], st[1], st[2], st[3]}, rows);
                    };
                    struct Lines {
                        double f = 100.5, s = 99.0, g = 0.25, line = 7.0;
                    } st;
                    const bool percent = form == 1 || form == 4, signal = form >= 2;
                    std::vector<double> rows(n * 3, SENTINEL), unused(n);
                    const std::size_t done = plain_blocks(
                        n, st,
                        [&](Lines& t, std::size_t i, bool&) {
                            t.f = std::fma(c[0], x[i], c[1] * t.f);
                            t.s = std::fma(c[2], x[i], c[3] * t.s);
                            // A slow average of zero answers 0.0 instead of dividing. The
                            // difference is multiplied by 100 before the division, an order that
                            // decides the last bits: f = 101 and s = 100 give 100 / 100 = 1.0.
                            t.line = !percent ? t.f - t.s : t.s == 0.0 ? 0.0 : ((t.f - t.s) * 100.0) / t.s;
                            if (signal) t.g = std::fma(c[4], t.line, c[5] * t.g);
                            rows[3 * i] = t.line;
                            rows[3 * i + 1] = t.g;
                            rows[3 * i + 2] = t.line - t.g;
                            // The step has already stored its three values in `rows`, so the value
                            // it returns carries nothing.
                            return 0.0;
                        },
                        [&](const Lines& t) { return fin(t.f) && fin(t.s) && (!signal || fin(t.g)); }, unused);
                    std::vector<double> want;
                    for (std::size_t i = 0; i < done; ++i) {
                        // `rows` holds three values a row whatever the form, and `want` takes from
                        // it the columns that form writes.
                        if (form == 2) want.insert(want.end(), {rows[3 * i], rows[3 * i + 1], rows[3 * i + 2]});
                        else want.push_back(signal ? rows[3 * i + 2] : rows[3 * i]);
                    }
                    const std::string what = "ema_pair_exact form " + std::to_string(form) + " n=" + std::to_string(n);
                    // The plain step vouches for the reference set first; the other sets are then
                    // held to the scalar answer.
                    same_column(what, run(ref()), answer_of(done, {st.f, st.s, st.g, st.line}, want));
                    matches_scalar(what, run);
                }
            }
        }
    }
}

TEST(kernels_ema_pair_exact_settles_a_line_on_a_halt) {
    // Halts after motion (at 92.12, 0.1, 0 and a value a tick from the walk),
    // long enough for both averages to settle within their tolerances, across
    // the 512-row blocks: the line is 0.0 on a repeated input with both
    // averages settled, else the plain difference. Reference: the step with
    // that rule, row by row.
    std::vector<double> x;
    double v = 100.0;
    for (const double level : {92.12, 0.1, 0.0, 100.01}) {
        // The factors cycle through -0.2%, 0, +0.2%, -0.1% and +0.1%, so the walk itself repeats
        // an input on one row in five. The averages are not settled there, and the repeat alone
        // must not zero the line.
        for (int i = 0; i < 300; ++i) x.push_back(v = v * (1.0 + 0.001 * double((i * 7) % 5 - 2)));
        x.insert(x.end(), 900, level);
    }
    const std::size_t n = x.size();
    for (const double fp : {1.0, 12.0}) {
        // With fp = 1 the weight is 1 and the fast average is the input itself, so the slow one
        // alone decides when the line settles.
        const double sp = fp == 1.0 ? 2.0 : 26.0, af = 2.0 / (fp + 1.0), as = 2.0 / (sp + 1.0), ag = 0.2;
        // A step moves an average by its weight times the distance left, so rounding can stall it
        // at a distance that grows with the period. The tolerances therefore grow with p + 1: for
        // fp = 12, 52 * 2^-52 of the input's size.
        const double tf = 4.0 * (fp + 1.0) * 0x1p-52, ts = 4.0 * (sp + 1.0) * 0x1p-52;
        const double c[8] = {af, 1.0 - af, as, 1.0 - as, ag, 1.0 - ag, tf, ts};
        for (int form = 0; form < 5; ++form) {
            const bool percent = form == 1 || form == 4, signal = form >= 2;
            double f = 100.5, s = 99.0, g = 0.25, line = 7.0, prev = QNAN;
            std::vector<double> want;
            std::size_t settled = 0;
            for (std::size_t i = 0; i < n; ++i) {
                f = std::fma(c[0], x[i], c[1] * f);
                s = std::fma(c[2], x[i], c[3] * s);
                const double mag = std::fabs(x[i]);
                // The tolerance scales with the input, so on the halt at 0 it is zero and both
                // averages must have decayed to exactly 0. The averages have already taken this
                // row's input when they are judged.
                if (x[i] == prev && std::fabs(f - x[i]) <= tf * mag && std::fabs(s - x[i]) <= ts * mag) {
                    line = 0.0;
                    ++settled;
                } else {
                    line = !percent ? f - s : s == 0.0 ? 0.0 : ((f - s) * 100.0) / s;
                }
                prev = x[i];
                // The signal is fed the settled line, so a zeroed line reaches the signal and the
                // histogram as well.
                if (signal) g = std::fma(c[4], line, c[5] * g);
                if (form == 2) want.insert(want.end(), {line, g, line - g});
                else want.push_back(signal ? line - g : line);
            }
            // One halt has only 900 rows, so passing 1200 takes settling on more than one of them,
            // and the test cannot pass without the rule at work.
            CHECK(settled > 1200);
            const std::string what = "ema_pair_exact settles form " + std::to_string(form) + " fast " +
                                     std::to_string(int(fp));
            auto run = [&](const Kernels& k) {
                std::vector<double> out((form == 2 ? 3 : 1) * n, SENTINEL);
                double st[5] = {100.5, 99.0, 0.25, 7.0, QNAN};
                const std::size_t done = k.ema_pair_exact(form, x.data(), n, c, st, out.data());
                // The whole output is compared, and `done` with n: no block of this column may be
                // refused.
                return answer_of(done, {st[0], st[1], st[2], st[3]}, out);
            };
            same_column(what, run(ref()), answer_of(n, {f, s, g, line}, want));
            matches_scalar(what, run);
        }
    }
}

namespace {

// MACD's rows over a whole column from a fresh state, as the streaming step
// forms them: each average seeded by the mean of its first values summed
// left to right from -0.0, then fma(a, x, (1 - a) * average); the signal
// seeded by the mean of the first g lines; NaN rows before s + g - 2. The
// last fast, slow and signal values follow the rows.
std::vector<double> plain_macd(const std::vector<double>& x, std::size_t f, std::size_t s, std::size_t g,
                               const double* c) {
    // The signal needs g lines and the first line needs s values, so w rows give the first full
    // one. Periods 12, 26 and 9 give w = 34: lines from row 25, the first signal on row 33.
    const std::size_t n = x.size(), w = s + g - 1;
    std::vector<double> rows(3 * n, QNAN);
    // Adding to -0.0 gives back each first value unchanged, even a -0.0, which a start of 0.0
    // would turn into +0.0.
    double fast = -0.0, slow = -0.0, signal = -0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // The three conditions hand over from sum to mean to step. With f = 12, rows 0 to 11 are
        // summed, row 11 also divides, and row 12 is the first to use fma.
        if (i < f) fast = fast + x[i];
        if (i + 1 == f) fast = fast / static_cast<double>(f);
        if (i >= f) fast = std::fma(c[0], x[i], c[1] * fast);
        if (i < s) slow = slow + x[i];
        if (i + 1 == s) slow = slow / static_cast<double>(s);
        if (i >= s) slow = std::fma(c[2], x[i], c[3] * slow);
        // The line starts with the slow average, so the fast period must not be longer than the
        // slow one, or its seed would still be a bare sum here.
        if (i + 1 < s) continue;
        const double line = fast - slow;
        if (i + 1 < w) signal = signal + line;
        if (i + 1 == w) signal = (signal + line) / static_cast<double>(g);
        if (i + 1 > w) signal = std::fma(c[4], line, c[5] * signal);
        if (i + 1 >= w) {
            rows[3 * i] = line;
            rows[3 * i + 1] = signal;
            rows[3 * i + 2] = line - signal;
        }
    }
    rows.insert(rows.end(), {fast, slow, signal});
    return rows;
}

}  // namespace

TEST(kernels_macd_lookahead_bounded) {
    struct Periods {
        std::size_t f, s, g;
    };
    // The set includes a fast period of 1, signals of one line that are seeded by their first
    // line, and a signal of 600 whose warm-up outlasts 512 rows.
    for (const Periods& p : {Periods{12, 26, 9}, Periods{1, 2, 1}, Periods{3, 5, 1}, Periods{5, 40, 17},
                             Periods{2, 3, 600}}) {
        const double af = 2.0 / (p.f + 1.0), as = 2.0 / (p.s + 1.0), ag = 2.0 / (p.g + 1.0);
        const double c[8] = {af, 1.0 - af, as, 1.0 - as, ag, 1.0 - ag, 0.0, 0.0};
        const std::size_t w = p.s + p.g - 1;
        // The shortest column gives one full row. The others end just before, at and past steps of
        // eight rows after the warm-up, and far beyond it.
        for (std::size_t n : {w, w + 15, w + 16, w + 23, w + 24, w + 531, std::size_t(3000)}) {
            const auto x = walk(n, 3 * n + p.s);
            auto run = [&](const Kernels& k, const std::vector<double>& col) {
                std::vector<double> out(3 * n, SENTINEL), end(3);
                const bool ok = k.macd_lookahead_bounded(col.data(), n, p.f, p.s, p.g, c, 1e100, out.data(),
                                                         end.data());
                // The answer is 3n row values, the three last averages and the verdict, in that
                // order, so that its first 3n + 3 entries line up with `plain_macd`.
                out.insert(out.end(), end.begin(), end.end());
                out.push_back(ok ? 1.0 : 0.0);
                return out;
            };
            const std::string what = "macd_lookahead_bounded n=" + std::to_string(n) + " s=" + std::to_string(p.s);
            const auto e = with_edges(n, 17 + n);
            // The column with edges is compared only between the sets, since it may be refused;
            // the walk must be accepted and is also held to the plain rows.
            for (const auto* col : {&x, &e}) matches_scalar(what, [&](const Kernels& k) { return run(k, *col); });
            // Near the step's rows, the warm-up rows bit for bit; the last
            // averages likewise near.
            const auto exact = plain_macd(x, p.f, p.s, p.g, c);
            const auto got = run(ref(), x);
            CHECK(got.back() == 1.0);
            for (std::size_t i = 0; i < exact.size(); ++i) {
                // The first w rows include the NaN rows and the first full row, which comes
                // straight from the seeds. Later entries may differ by 1e-12, relative to the
                // value once it exceeds 1.
                if (i < 3 * w) CHECK(same_value(got[i], exact[i]));
                else CHECK(std::fabs(got[i] - exact[i]) <= 1e-12 * std::fmax(1.0, std::fabs(exact[i])));
            }
            // The rows tried lie in the seeds, on both sides of the change to the stepped rows,
            // around the sixteenth row after it, in the middle and at the end. Only the verdict is
            // asked for.
            const auto at = with_block_edges({0, w - 1, w, w + 15, w + 16, w + 17, n / 2, n - 1}, w + 16, n);
            finds_each_hazard(what, x, at,
                              [&](const Kernels& k, const std::vector<double>& y) { return run(k, y).back() == 1.0; });
        }
    }
}
