// The steady-run rows of the directional-movement chain and NATR, on every set.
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
