// The steady-run rows of the directional-movement chain and NATR, on every set.
#include <algorithm>
#include <utility>

#include "kernel_inputs.hpp"

TEST(kernels_directional_movement_and_natr_rows) {
    for (const std::size_t n : {4u, 8u, 32u, 2048u}) {
        for (int spoil = 0; spoil < 2; ++spoil) {
            Hlc b = random_hlc(n + 8, n + spoil);
            if (spoil) b.c[1 + n / 2] = b.h[1 + n / 2] + 1.0;
            for (const double nf : {1.0, 14.0}) {
                auto dm = [&](const char* what, auto call) {
                    matches_scalar(std::string(what) + " n=" + std::to_string(n), [&](const Kernels& k) {
                        DmRun run{b.h[0], b.l[0], b.c[0], 11.0, 9.0, 25.0, 30.0, nf, 0.0};
                        std::vector<double> out(3 * (n + 8), SENTINEL);
                        const bool ok = call(k, run, out.data());
                        std::vector<double> v{static_cast<double>(ok), run.sp, run.sm, run.st, run.adx, run.ph, run.pl, run.pc};
                        if (ok) v.insert(v.end(), out.begin(), out.end());
                        return v;
                    });
                };
                dm("adx_rows", [&](const Kernels& k, DmRun& r, double* o) {
                    return k.adx_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &r, o);
                });
                dm("dx_rows", [&](const Kernels& k, DmRun& r, double* o) {
                    return k.dx_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &r, o);
                });
                dm("di_rows +", [&](const Kernels& k, DmRun& r, double* o) {
                    return k.di_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, true, &r, o);
                });
                dm("di_rows -", [&](const Kernels& k, DmRun& r, double* o) {
                    return k.di_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, false, &r, o);
                });
            }
            matches_scalar("natr_rows n=" + std::to_string(n), [&](const Kernels& k) {
                NatrRun run{2.5, 13.0, 1.0 / 14.0, b.c[0]};
                std::vector<double> out(n + 8, SENTINEL);
                const bool ok = k.natr_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &run, out.data());
                std::vector<double> v{static_cast<double>(ok), run.value, run.pc};
                if (ok) v.insert(v.end(), out.begin(), out.end());
                return v;
            });
        }
    }
}

// Rows whose sums come near a fade are the step's: a block of one-price bars
// whose range sum falls below the floor, or (ADX, DX) of bars with a range
// and no movement whose movement sums fall below the floor times the range's,
// answers false on every set; a block that ends before it answers true, and
// so does every block with no floor.
TEST(kernels_directional_movement_rows_leave_fading_sums_to_the_step) {
    const double f = 0x1p-969;
    struct Block {
        const char* what;
        double h, l, c;      // every bar, and the bar before the block
        double sp, sm, st;   // the sums before the block
        std::size_t fades;   // rows after which ADX and DX fail (0: never)
        std::size_t di_fades;
    };
    // One-price bars: the range sum 4 f shrinks by 13/14 a row, below f from
    // row 19. A range of 2 and movement sums of 1e-289 each: the range sum
    // settles at 28, the movement sums fall below 28 f within 60 rows.
    const Block blocks[] = {{"one-price", 100.0, 100.0, 100.0, 2.0 * f, f, 4.0 * f, 19, 19},
                            {"range without movement", 101.0, 99.0, 100.0, 1e-289, 1e-289, 28.0, 60, 0}};
    for (const Block& k : blocks) {
        for (const std::size_t n : {4u, 32u, 128u}) {
            Hlc b;
            for (std::size_t i = 0; i < n + 8; ++i) {
                b.h.push_back(k.h);
                b.l.push_back(k.l);
                b.c.push_back(k.c);
            }
            for (const double floor : {f, 0.0}) {
                const std::string name = std::string(k.what) + " n=" + std::to_string(n) + (floor ? "" : " no floor");
                auto run_of = [&] { return DmRun{k.h, k.l, k.c, k.sp, k.sm, k.st, 30.0, 14.0, floor}; };
                auto expect = [&](std::size_t fades) { return !(floor != 0.0 && fades != 0 && n >= fades); };
                check_each_set("adx_rows " + name, [&](const Kernels& set) {
                    std::vector<double> out(3 * (n + 8), SENTINEL);
                    DmRun r = run_of();
                    return set.adx_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &r, out.data()) == expect(k.fades);
                });
                check_each_set("dx_rows " + name, [&](const Kernels& set) {
                    std::vector<double> out(n + 8, SENTINEL);
                    DmRun r = run_of();
                    return set.dx_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &r, out.data()) == expect(k.fades);
                });
                check_each_set("di_rows " + name, [&](const Kernels& set) {
                    std::vector<double> out(n + 8, SENTINEL);
                    DmRun r = run_of();
                    return set.di_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, false, &r, out.data()) ==
                           expect(k.di_fades);
                });
            }
        }
    }
}

// Bars on a 0.05 grid near 0 (so that lows fall below 0 and come back, and
// moves equal as decimals tie), then the same bars lifted above 0: every set
// answers what a plain run of the formulas gives row by row: a movement
// counts only beyond 2^-49 of the four prices' largest magnitude, the Wilder
// sums x + (s - s / n), the indicators (dm * 100) / tr (0 where tr is 0),
// DX 0 where both are 0, 100 where one is, else the quotient at most 100,
// and ADX (dx + (n - 1) adx) / n. A run whose -DM sum starts at 0 has a DX
// of 100 until a bar moves down.
TEST(kernels_directional_movement_rows_on_a_grid_across_zero) {
    const std::size_t n = 256;
    std::mt19937_64 g(7);
    std::uniform_int_distribution<int> step(-2, 2), wick(0, 2);
    for (const double lift : {0.0, 40.0}) {
        Hlc b;
        int mid = 4;  // ticks of 0.05
        for (std::size_t i = 0; i < n + 1; ++i) {
            mid += step(g);
            const int hi = mid + wick(g), lo = mid - wick(g);
            b.h.push_back(lift + hi * 0.05);
            b.l.push_back(lift + lo * 0.05);
            b.c.push_back(lift + mid * 0.05);
        }
        for (const auto [nf, sm0] : {std::pair{1.0, 9.0}, std::pair{14.0, 9.0}, std::pair{14.0, 0.0}}) {
            // The plain run: +DI, -DI, DX and ADX of rows 1 .. n.
            std::vector<double> pdi, mdi, dx, adx;
            double sp = 11.0, sm = sm0, st = 25.0, a = 30.0;
            for (std::size_t i = 1; i <= n; ++i) {
                const double up = b.h[i] - b.h[i - 1], down = b.l[i - 1] - b.l[i];
                const double m = std::max({std::fabs(b.h[i]), std::fabs(b.h[i - 1]), std::fabs(b.l[i]),
                                           std::fabs(b.l[i - 1])});
                const double plus = up - down > m * 0x1p-49 && up > 0.0 ? up : 0.0;
                const double minus = down - up > m * 0x1p-49 && down > 0.0 ? down : 0.0;
                const double tr = std::max({b.h[i] - b.l[i], std::fabs(b.h[i] - b.c[i - 1]),
                                            std::fabs(b.l[i] - b.c[i - 1])});
                sp = plus + (sp - sp / nf);
                sm = minus + (sm - sm / nf);
                st = tr + (st - st / nf);
                const double p = st == 0.0 ? 0.0 : (sp * 100.0) / st, q = st == 0.0 ? 0.0 : (sm * 100.0) / st;
                const double sum = p + q;
                const double d = sum == 0.0                 ? 0.0
                                 : (p == 0.0 || q == 0.0) ? 100.0
                                                          : std::min((std::fabs(p - q) * 100.0) / sum, 100.0);
                a = (d + (-1.0 + nf) * a) / nf;
                pdi.push_back(p);
                mdi.push_back(q);
                dx.push_back(d);
                adx.push_back(a);
            }
            const std::string name = std::string(lift ? "above 0" : "across 0") + " n=" + std::to_string(nf) +
                                     " -DM sum " + std::to_string(sm0);
            auto run_of = [&] { return DmRun{b.h[0], b.l[0], b.c[0], 11.0, sm0, 25.0, 30.0, nf, 0.0}; };
            check_each_set("adx_rows " + name, [&](const Kernels& set) {
                std::vector<double> out(3 * (n + 1), SENTINEL);
                DmRun r = run_of();
                bool same = set.adx_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &r, out.data());
                for (std::size_t k = 0; k < n; ++k)
                    same &= same_bits(out[3 * (k + 1)], pdi[k]) && same_bits(out[3 * (k + 1) + 1], mdi[k]) &&
                            same_bits(out[3 * (k + 1) + 2], adx[k]);
                return same;
            });
            check_each_set("dx_rows " + name, [&](const Kernels& set) {
                std::vector<double> out(n + 1, SENTINEL);
                DmRun r = run_of();
                bool same = set.dx_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &r, out.data());
                for (std::size_t k = 0; k < n; ++k) same &= same_bits(out[k + 1], dx[k]);
                return same;
            });
            check_each_set("di_rows " + name, [&](const Kernels& set) {
                std::vector<double> out(n + 1, SENTINEL);
                DmRun r{b.h[0], b.l[0], b.c[0], sm0, 0.0, 25.0, 30.0, nf, 0.0};
                bool same = set.di_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, false, &r, out.data());
                for (std::size_t k = 0; k < n; ++k) same &= same_bits(out[k + 1], mdi[k]);
                return same;
            });
        }
    }
}
