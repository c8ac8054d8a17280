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
                        DmRun run{b.h[0], b.l[0], b.c[0], 11.0, 9.0, 25.0, 30.0, nf};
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
