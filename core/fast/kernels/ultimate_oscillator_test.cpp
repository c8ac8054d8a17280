// The UltimateOscillator rows, on every set.
#include "kernel_inputs.hpp"

namespace {
// The windows, and the cadence of the checked rows: the rows to the first
// (it counted) and from one to the next; by default none within a column.
// The sums coming in: made up, or (`own`) the windows' pairs before row 0
// summed oldest first.
struct UoWindows {
    std::size_t s, m, l;
    std::size_t until = std::size_t{1} << 40, every = std::size_t{1} << 40;
    bool own = false;
};

// What the check of the running sum s against its window's terms does: the
// terms summed oldest first from -0.0 (e), and the sum of their magnitudes a;
// s is kept within 2^-30 of a, or where a is zero, or where e is not finite,
// else it moves (2). A kept s beyond 2^-32 of a is near (1): the kernel may
// end its rows there for the exact check, or not; below it must not (0).
int check_of(double s, const std::vector<double>& terms) {
    double e = -0.0, a = 0.0;
    for (const double t : terms) {
        e = e + t;
        a = a + std::fabs(t);
    }
    if (!(std::fabs(s - e) <= 0x1p-30 * a || a == 0.0) && std::isfinite(e)) return 2;
    return std::fabs(s - e) > 0x1p-32 * a ? 1 : 0;
}

// Rows [0, n) of h, l, c (readable from row -max - 1) on every set against
// the plain rows: pairs against the previous close, the sums
// (s + new) - leaving, a sum whose window's pairs are all without it set to
// zero (the newest pairs without range and without pressure counted from
// the window's on, up to the largest window), the ratios and the division
// by 7. The rows stop at the start of a block holding a true range beyond
// 2^16 times the range sums, or any range when they are zero (blocks of
// 2 * 2048 - max rows, each also ending at a checked row), before a row at
// which a true range leaves a window whose sum (settled) is below 2^-16 of
// it, the reason then 1.0, and after a checked row whose check moves a sum,
// the reason then 2.0 (the row's value that of the sums before the check),
// or one whose check keeps a sum near its bound if the kernel ends there.
std::pair<std::size_t, double> uo_rows_are_the_plain_rows(const std::string& what, const double* h, const double* l,
                                                          const double* c, std::size_t n, UoWindows w) {
    const std::size_t mx = std::max({w.s, w.m, w.l});
    const std::size_t windows[5] = {w.s, w.m, w.l, w.until, w.every};
    auto pair = [&](std::ptrdiff_t i) {
        const double p = c[i - 1];
        const double lo = l[i] < p ? l[i] : p, hi = h[i] > p ? h[i] : p;
        return std::pair{c[i] - lo, hi - lo};
    };
    double s[6] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
    if (w.own) {
        for (int k = 0; k < 3; ++k) {
            s[2 * k] = s[2 * k + 1] = -0.0;
            for (std::ptrdiff_t j = -static_cast<std::ptrdiff_t>(windows[k]); j < 0; ++j) {
                s[2 * k] = s[2 * k] + pair(j).first;
                s[2 * k + 1] = s[2 * k + 1] + pair(j).second;
            }
        }
    }
    const double start[6] = {s[0], s[1], s[2], s[3], s[4], s[5]};
    auto run = [&](const Kernels& k) {
        std::vector<double> out(n, SENTINEL);
        double sums[7] = {start[0], start[1], start[2], start[3], start[4], start[5], -1.0};
        const std::size_t good = k.ultimate_oscillator_rows(h, l, c, n, windows, sums, out.data());
        out.resize(good);
        out.insert(out.begin(), sums, sums + 7);
        out.insert(out.begin(), static_cast<double>(good));
        return out;
    };
    std::size_t flat = 0, still = 0;
    for (std::ptrdiff_t j = -1; j >= -static_cast<std::ptrdiff_t>(mx) && pair(j).second == 0.0; --j) ++flat;
    for (std::ptrdiff_t j = -1; j >= -static_cast<std::ptrdiff_t>(mx) && pair(j).first == 0.0; --j) ++still;
    const std::vector<double> got = run(ref());
    std::vector<double> vals;
    double reason = 0.0;
    std::size_t i = 0;
    const std::size_t block = 2 * ULTIMATE_OSCILLATOR_ROWS_MAX_WINDOW - mx;
    std::size_t block_end = 0, checked = w.until - 1;  // the next block's first row, the next checked row
    for (; i < n && plain_bar_ok(c[i], h[i], l[i], c[i], false); ++i) {
        if (i == block_end) {
            block_end = std::min({n, i + block, checked + 1});
            double top = 0.0;
            for (std::size_t r = i; r < block_end; ++r) {
                const double t = pair(static_cast<std::ptrdiff_t>(r)).second;
                top = t > top ? t : top;
            }
            const double ranges = (s[1] + s[3]) + s[5];
            if (top * 0x1p-16 > ranges && ranges >= 0.0) break;
        }
        const auto [bp, tr] = pair(static_cast<std::ptrdiff_t>(i));
        const std::size_t flat2 = tr != 0.0 ? 0 : std::min(flat + 1, mx);
        const std::size_t still2 = bp != 0.0 ? 0 : std::min(still + 1, mx);
        double s2[6];
        bool leaves = false;
        for (int k = 0; k < 3; ++k) {
            const auto [ob, ot] = pair(static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(windows[k]));
            s2[2 * k] = (s[2 * k] + bp) - ob;
            s2[2 * k + 1] = (s[2 * k + 1] + tr) - ot;
            if (still2 >= windows[k]) s2[2 * k] = 0.0;
            if (flat2 >= windows[k]) s2[2 * k + 1] = 0.0;
            leaves = leaves || ot * 0x1p-16 > s2[2 * k + 1];
        }
        if (leaves) {
            reason = 1.0;
            break;
        }
        flat = flat2;
        still = still2;
        std::copy(s2, s2 + 6, s);
        const double a = s[1] == 0.0 ? 2.0 : (s[0] / s[1]) * 4.0;
        const double m = s[3] == 0.0 ? 1.0 : (s[2] / s[3]) * 2.0;
        const double lv = s[5] == 0.0 ? 0.5 : s[4] / s[5];
        vals.push_back((((m + a) + lv) * 100.0) / 7.0);
        if (i == checked) {
            checked += w.every;
            int check = 0;
            for (int k = 0; k < 3; ++k) {
                std::vector<double> bps, trs;
                for (std::size_t j = windows[k]; j > 0; --j) {
                    const auto [b, t] = pair(static_cast<std::ptrdiff_t>(i + 1 - j));
                    bps.push_back(b);
                    trs.push_back(t);
                }
                check = std::max({check, check_of(s[2 * k], bps), check_of(s[2 * k + 1], trs)});
            }
            if (check == 2 || (check == 1 && got[0] == static_cast<double>(i + 1) && got[7] == 2.0)) {
                reason = 2.0;
                ++i;
                break;
            }
        }
    }
    std::vector<double> want = {static_cast<double>(i)};
    want.insert(want.end(), s, s + 6);
    want.push_back(reason);
    want.insert(want.end(), vals.begin(), vals.end());
    same_column(what, got, want);
    matches_scalar(what, run);
    return {i, reason};
}
}  // namespace

TEST(kernels_ultimate_oscillator_rows) {
    for (const UoWindows& w : {UoWindows{7, 14, 28}, UoWindows{28, 1, 7}, UoWindows{1, 1, 1}, UoWindows{3, 2048, 5}}) {
        const std::size_t mx = std::max({w.s, w.m, w.l});
        for (std::size_t n : {std::size_t(0), std::size_t(5), std::size_t(600), std::size_t(5000)}) {
            Bars4 b = bars4(mx + 1 + n, n + mx);
            for (std::size_t pos : {std::size_t(0), std::size_t(17), n / 2, n - 1, std::size_t(4095)}) {
                Bars4 y = b;
                if (pos < n && pos != 17) y.c[mx + 1 + pos] = pos % 2 ? QNAN : y.h[mx + 1 + pos] + 1.0;
                const std::string what = "ultimate_oscillator_rows w=" + std::to_string(mx) + " n=" + std::to_string(n) +
                                         " bad at " + std::to_string(pos);
                uo_rows_are_the_plain_rows(what, y.h.data() + mx + 1, y.l.data() + mx + 1, y.c.data() + mx + 1, n, w);
            }
        }
    }
}

// The runs without pressure are counted only in the groups of four rows where
// one can reach the shortest window. Runs of one-price bars (neither range
// nor pressure) and of bars closing at their true low (range, no pressure),
// of every length around the shortest window, from every offset within a
// group; one begun in the window's pairs before row 0; one across the end of
// the kernel's block of pairs; a column all in a halt.
TEST(kernels_ultimate_oscillator_rows_runs_from_any_offset) {
    for (const UoWindows& w : {UoWindows{7, 14, 28}, UoWindows{4, 8, 16}, UoWindows{5, 10, 20}, UoWindows{3, 6, 3},
                               UoWindows{6, 2048, 9}}) {
        const std::size_t mx = std::max({w.s, w.m, w.l});
        const std::size_t lo = std::min({w.s, w.m, w.l});
        const std::size_t block = 2 * ULTIMATE_OSCILLATOR_ROWS_MAX_WINDOW - mx;  // rows of the kernel's first block
        const std::size_t n = block + mx + 300;
        for (bool at_low : {false, true}) {
            for (std::size_t len : {lo - 1, lo, lo + 1, lo + 3, mx + 2}) {
                for (std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3)}) {
                    Bars4 y = bars4(mx + 1 + n, 7 * len + at + mx);
                    // Stretches from rows before the first (in the window's
                    // pairs), near the middle and across the block's end.
                    for (std::size_t from : {mx + 1 - 2, mx + 1 + 40 + at, mx + 1 + block - len / 2 - at}) {
                        for (std::size_t i = from; i < from + len; ++i) {
                            const double p = y.c[i - 1];
                            y.c[i] = y.l[i] = at_low ? std::fmin(p, y.c[i]) : p;
                            y.h[i] = at_low ? std::fmax(y.h[i], y.c[i] + 0.5) : p;
                        }
                    }
                    const std::string what = "ultimate_oscillator_rows runs w=" + std::to_string(lo) + "/" +
                                             std::to_string(mx) + (at_low ? " at the low" : " one-price") +
                                             " len " + std::to_string(len) + " at " + std::to_string(at);
                    uo_rows_are_the_plain_rows(what, y.h.data() + mx + 1, y.l.data() + mx + 1, y.c.data() + mx + 1, n,
                                               w);
                }
            }
        }
        // A column all in a halt, from the window's pairs on.
        Bars4 y = bars4(mx + 1 + 700, 3);
        for (std::size_t i = 0; i < y.c.size(); ++i) y.h[i] = y.l[i] = y.c[i] = 33.33;
        uo_rows_are_the_plain_rows("ultimate_oscillator_rows all in a halt w=" + std::to_string(mx), y.h.data() + mx + 1,
                                   y.l.data() + mx + 1, y.c.data() + mx + 1, 700, w);
    }
}

// A true range beyond 2^16 times the three range sums stops the kernel at
// the first row of the block holding it (the step takes those rows); the
// sums stay as they came. Without range in the sums (after a halt) any
// range stops it.
TEST(kernels_ultimate_oscillator_rows_stop_before_a_spike) {
    const std::size_t mx = 28, n = 600;
    const std::size_t windows[5] = {7, 14, 28, n + 1, n + 1};
    Bars4 y = bars4(mx + 1 + n, 5);
    const std::size_t at = mx + 1 + 50;
    y.h[at] = y.l[at] = y.c[at] = 1e20;
    for (const bool ranged : {true, false}) {
        auto run = [&](const Kernels& k) {
            std::vector<double> out(n, SENTINEL);
            double sums[7] = {1.5, ranged ? 2.5 : 0.0, 3.5, ranged ? 4.5 : 0.0, 5.5, ranged ? 6.5 : 0.0, -1.0};
            const std::size_t good = k.ultimate_oscillator_rows(y.h.data() + mx + 1, y.l.data() + mx + 1,
                                                                y.c.data() + mx + 1, n, windows, sums, out.data());
            return std::vector<double>{static_cast<double>(good), sums[1]};
        };
        const std::vector<double> got = run(ref());
        same_column(std::string("ultimate_oscillator_rows before a spike, ranged ") + (ranged ? "yes" : "no"), got,
                    {0.0, ranged ? 2.5 : 0.0});
        matches_scalar(std::string("ultimate_oscillator_rows before a spike, ranged ") + (ranged ? "yes" : "no"), run);
    }
}

// A true range a few times 2^16 of the short window's range sum, but not of
// the three sums together: the kernel takes its block, tells the rows at
// which it leaves a window that keeps less than 2^-16 of it from those it
// does not (the groups before it leaves the short window, and all of them
// where it is still within the mid and long ones), and stops before the
// first of them; on every offset within a group of four.
TEST(kernels_ultimate_oscillator_rows_large_range_leaving) {
    const std::size_t mx = 28, n = 400;
    const UoWindows w{7, 14, 28};
    for (const double times : {2.0, 6.0, 12.0, 30.0}) {
        for (std::size_t at : {std::size_t(60), std::size_t(61), std::size_t(62), std::size_t(63)}) {
            Bars4 y = bars4(mx + 1 + n, 11);
            const double* c = y.c.data() + mx + 1;
            double mean = 0.0;
            for (std::size_t i = 0; i < 40; ++i) {
                const double p = c[i - 1];
                mean += (y.h[mx + 1 + i] > p ? y.h[mx + 1 + i] : p) - (y.l[mx + 1 + i] < p ? y.l[mx + 1 + i] : p);
            }
            mean /= 40.0;
            y.h[mx + 1 + at] = c[at] + times * 7.0 * 0x1p16 * mean;
            uo_rows_are_the_plain_rows("ultimate_oscillator_rows large range x" + std::to_string(times) + " at " +
                                           std::to_string(at),
                                       y.h.data() + mx + 1, y.l.data() + mx + 1, y.c.data() + mx + 1, n, w);
        }
    }
}

// The sums are checked at the rows of the cadence: on a walk no check moves
// a sum and the rows run through them (the blocks cut short there, some
// shorter than the longest window); in a crash (each bar 0.9 of the one
// before) the sums keep the rounding of the larger bars, and the first check
// that moves one ends the rows (or, checked seldom, a range leaving a sum
// that has lost its bits). Cadences from
// every row to once in 16 laps, on windows in any order; a range 2^17 times
// the short window's mean leaving behind blocks of a few rows.
TEST(kernels_ultimate_oscillator_rows_check_the_sums) {
    const std::size_t n = 700;
    for (const UoWindows& w : {UoWindows{7, 14, 28}, UoWindows{28, 5, 7}, UoWindows{9, 40, 6}, UoWindows{12, 20, 30}}) {
        const std::size_t mx = std::max({w.s, w.m, w.l}), lo = std::min({w.s, w.m, w.l});
        const std::size_t cadences[][2] = {{1, 1}, {1, 3}, {2, 5}, {mx + 3, mx - 1}, {5, 16 * mx}, {16 * mx, 16 * mx}};
        for (const auto& cadence : cadences) {
            UoWindows wc = w;
            wc.until = cadence[0];
            wc.every = cadence[1];
            wc.own = true;
            const std::string tag = " w=" + std::to_string(w.s) + "/" + std::to_string(w.m) + "/" +
                                    std::to_string(w.l) + " checks " + std::to_string(cadence[0]) + "+" +
                                    std::to_string(cadence[1]);
            // A walk without a halt.
            Bars4 y = bars4(mx + 1 + n, 23 + mx);
            for (std::size_t i = 1; i < y.c.size(); ++i)
                if (y.h[i] == y.l[i]) y.h[i] = y.l[i] + 0.25;
            const auto walk = uo_rows_are_the_plain_rows("ultimate_oscillator_rows checked walk" + tag,
                                                         y.h.data() + mx + 1, y.l.data() + mx + 1,
                                                         y.c.data() + mx + 1, n, wc);
            CHECK(walk.first == n && walk.second == 0.0);
            Bars4 d = y;
            for (std::size_t i = 0; i < d.c.size(); ++i) {
                const double level = 1e8 * std::pow(0.9, static_cast<double>(i));
                d.c[i] = level * (1.0 + 0.001 * std::sin(static_cast<double>(i)));
                d.h[i] = level * 1.003;
                d.l[i] = level * 0.997;
            }
            const auto crash = uo_rows_are_the_plain_rows("ultimate_oscillator_rows checked crash" + tag,
                                                          d.h.data() + mx + 1, d.l.data() + mx + 1,
                                                          d.c.data() + mx + 1, n, wc);
            CHECK(crash.second != 0.0 && crash.first > 100);
            Bars4 x = y;
            const std::size_t at = mx + 1 + 60 + cadence[0] % 4;
            double mean = 0.0;
            for (std::size_t i = at - lo; i < at; ++i) mean += x.h[i] - x.l[i];
            x.h[at] = x.c[at] + 2.0 * 0x1p16 * mean;
            const auto large = uo_rows_are_the_plain_rows("ultimate_oscillator_rows checked, large range" + tag,
                                                          x.h.data() + mx + 1, x.l.data() + mx + 1,
                                                          x.c.data() + mx + 1, n, wc);
            CHECK(large.second == 1.0 && large.first > 60);
        }
    }
}
