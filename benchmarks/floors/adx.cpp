// ADX(p) and PLUS_DI(p): the Wilder sums m + (s - s / p) of the directional
// movements and the true range on the chain (for ADX packed in one vector, so
// one division serves its three sums); the DI lines and DX a vector at a time
// beside it; ADX's own chain (dx + (p - 1) a) / p LAG rows behind.
#include "floors.hpp"

using namespace floors;

namespace {

// Four doubles whatever W is, so the three sums fit one register with a lane to spare.
typedef double v4 __attribute__((vector_size(32)));

// With h 10, l 8 and pc 11 the candidates are 2, 1 and 3, so the gap from the previous close wins.
inline double true_range(double h, double l, double pc) {
    const double a = h - l, b = std::fabs(h - pc), c = std::fabs(l - pc);
    const double ab = a > b ? a : b;
    return ab > c ? ab : c;
}
// Both comparisons are strict, so equal moves pass neither this test nor the one in minus_dm.
inline double plus_dm(double up, double down) { return keep_if((down < up) & (up > 0.0), up); }
inline double minus_dm(double up, double down) { return keep_if((up < down) & (down > 0.0), down); }
// Multiplies before dividing, as the vector form does, so single rows and vector rows round alike.
inline double di_of(double dm, double tr) { return tr == 0.0 ? 0.0 : (dm * 100.0) / tr; }
inline double dx_of(double pdi, double mdi) {
    const double sum = pdi + mdi;
    return sum == 0.0 ? 0.0 : (std::fabs(pdi - mdi) * 100.0) / sum;
}

}  // namespace

// Writes three values a row: plus DI, minus DI, ADX. The warm-up never consults n, so the caller
// must supply p >= 1 and at least 2p rows.
FLOOR_ENTRY(floor_adx) {
    const double *h = cols[0], *l = cols[1], *c = cols[2];
    const size_t p = static_cast<size_t>(par[0]);
    const double nf = static_cast<double>(p), nm1 = -1.0 + nf;
    for (size_t k = 0; k < 3; ++k) out[k] = NaN;
    // Adding to -0.0 returns the first DX unchanged, even the sign of a zero.
    double sp = 0.0, sm = 0.0, st = 0.0, dxs = -0.0, a = 0.0;
    // Warm-up: the seeds on rows [1, p], DX's seed on [p, 2p).
    for (size_t i = 1; i < 2 * p; ++i) {
        const double up = h[i] - h[i - 1], down = l[i - 1] - l[i];
        const double pdm = plus_dm(up, down), mdm = minus_dm(up, down), tr = true_range(h[i], l[i], c[i - 1]);
        for (size_t k = 0; k < 3; ++k) out[3 * i + k] = NaN;
        if (i <= p) {
            sp = pdm + sp;
            sm = mdm + sm;
            st = tr + st;
            // Row p falls through, its sums being complete. With p = 14, rows 14 to 27 give the 14
            // DX values averaged at row 27.
            if (i < p) continue;
        } else {
            sp = pdm + (sp - sp / nf);
            sm = mdm + (sm - sm / nf);
            st = tr + (st - st / nf);
        }
        const double pdi = di_of(sp, st), mdi = di_of(sm, st);
        dxs = dxs + dx_of(pdi, mdi);
        if (i + 1 == 2 * p) {
            a = dxs / nf;
            out[3 * i] = pdi;
            out[3 * i + 1] = mdi;
            out[3 * i + 2] = a;
        }
    }
    Stage<> SP, SM, ST, DX;
    SP.base = SM.base = ST.base = DX.base = 2 * p;
    v4 s = {sp, sm, st, 0.0};
    // The spare lane also divides by nf, so it stays 0 instead of becoming 0 / 0.
    const v4 n4 = {nf, nf, nf, nf};
    const vd zero = splat(0.0), hundred = splat(100.0);
    // The sums and ADX each carry state from row to row, so both chains must run in ascending
    // order, and DX[i] must be stored before the ADX chain reads it.
    lagged2(
        2 * p, n,
        [&](size_t i) {
            const double up = h[i] - h[i - 1], down = l[i - 1] - l[i];
            const v4 m = {plus_dm(up, down), minus_dm(up, down), true_range(h[i], l[i], c[i - 1]), 0.0};
            s = m + (s - s / n4);
            SP[i] = s[0];
            SM[i] = s[1];
            ST[i] = s[2];
        },
        [&](size_t j) {
            const vd pv = SP.at(j), mv = SM.at(j), tv = ST.at(j);
            // Both arms are computed for every lane; the select discards the quotient where the
            // divisor is zero.
            const vd pdi = tv == zero ? zero : (pv * hundred) / tv, mdi = tv == zero ? zero : (mv * hundred) / tv;
            const vd sum = pdi + mdi;
            store(&DX[j], sum == zero ? zero : (vabs(pdi - mdi) * hundred) / sum);
            // The output is interleaved by row, so the lanes are written one at a time.
            for (size_t k = 0; k < W; ++k) {
                out[3 * (j + k)] = pdi[k];
                out[3 * (j + k) + 1] = mdi[k];
            }
        },
        [&](size_t j) {
            const double pdi = di_of(SP[j], ST[j]), mdi = di_of(SM[j], ST[j]);
            DX[j] = dx_of(pdi, mdi);
            out[3 * j] = pdi;
            out[3 * j + 1] = mdi;
        },
        [&](size_t i) {
            // With p = 14, a = 20 and DX = 34 this gives (34 + 260) / 14 = 21.
            a = (DX[i] + nm1 * a) / nf;
            out[3 * i + 2] = a;
        },
        [](size_t) {}, [](size_t) {});
}

// One value a row, the first at row p, so n must exceed p.
FLOOR_ENTRY(floor_plus_di) {
    const double *h = cols[0], *l = cols[1], *c = cols[2];
    const size_t p = static_cast<size_t>(par[0]);
    const double nf = static_cast<double>(p);
    out[0] = NaN;
    double sd = 0.0, st = 0.0;
    for (size_t i = 1; i <= p; ++i) {
        const double up = h[i] - h[i - 1], down = l[i - 1] - l[i];
        sd = plus_dm(up, down) + sd;
        st = true_range(h[i], l[i], c[i - 1]) + st;
        out[i] = NaN;
    }
    out[p] = di_of(sd, st);
    Stage<> SD, STR;
    SD.base = STR.base = p + 1;
    const vd zero = splat(0.0), hundred = splat(100.0);
    lagged(
        p + 1, n,
        [&](size_t i) {
            const double up = h[i] - h[i - 1], down = l[i - 1] - l[i];
            // Sheds 1/p of the sum before adding the new movement: p = 14 and a sum of 28 leave
            // 26.
            sd = (sd - sd / nf) + plus_dm(up, down);
            st = (st - st / nf) + true_range(h[i], l[i], c[i - 1]);
            SD[i] = sd;
            STR[i] = st;
        },
        [&](size_t j) {
            const vd dv = SD.at(j), tv = STR.at(j);
            store(out + j, tv == zero ? zero : (dv * hundred) / tv);
        },
        [&](size_t j) { out[j] = di_of(SD[j], STR[j]); });
}
