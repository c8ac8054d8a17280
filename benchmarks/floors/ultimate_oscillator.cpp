// UltimateOscillator(s, m, l): each bar's buying pressure and true range
// against the previous close, six running sums (sum + new) - leaving on
// their own chains (never re-summed), and the three ratios and the division
// by 7 (four divisions a row) a vector at a time beside them.
#include <vector>

#include "floors.hpp"

using namespace floors;

namespace {
// Four lanes at the most: beside scalar chains this processor's 512-bit
// vectors cost more than they save.
constexpr size_t L = W < 4 ? W : 4;
typedef double vl __attribute__((vector_size(L * 8)));
inline vl at(double& p) { vl v; std::memcpy(&v, &p, sizeof v); return v; }

struct Pair {
    double bp, tr;
};
inline Pair pressure(double h, double l, double c, double p) {
    const double lo = l < p ? l : p, hi = h > p ? h : p;
    return {c - lo, hi - lo};
}
inline double value(double sb, double st, double mb, double mt, double lb, double lt) {
    const double s = st == 0.0 ? 2.0 : (sb / st) * 4.0;
    const double m = mt == 0.0 ? 1.0 : (mb / mt) * 2.0;
    const double l = lt == 0.0 ? 0.5 : lb / lt;
    return (((m + s) + l) * 100.0) / 7.0;
}
}  // namespace

// par: short, mid, long.
FLOOR_ENTRY(floor_ultimate_oscillator) {
    const double *h = cols[0], *l = cols[1], *c = cols[2];
    const size_t w[3] = {static_cast<size_t>(par[0]), static_cast<size_t>(par[1]), static_cast<size_t>(par[2])};
    const size_t mx = w[0] > w[1] ? (w[0] > w[2] ? w[0] : w[2]) : (w[1] > w[2] ? w[1] : w[2]);
    // The warm-up rows as the step takes them: the first bar only records
    // its close, then each pair enters the sums of the windows it is in.
    std::vector<Pair> pairs;
    double sum[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    out[0] = NaN;
    size_t i = 1;
    for (; i < n && i <= mx; ++i) {
        const Pair q = pressure(h[i], l[i], c[i], c[i - 1]);
        pairs.push_back(q);
        for (size_t k = 0; k < 3; ++k) {
            sum[2 * k] = sum[2 * k] + q.bp;
            sum[2 * k + 1] = sum[2 * k + 1] + q.tr;
            if (pairs.size() > w[k]) {
                const Pair& o = pairs[pairs.size() - 1 - w[k]];
                sum[2 * k] = sum[2 * k] - o.bp;
                sum[2 * k + 1] = sum[2 * k + 1] - o.tr;
            }
        }
        out[i] = i < mx ? NaN : value(sum[0], sum[1], sum[2], sum[3], sum[4], sum[5]);
    }
    if (i >= n) return;
    Stage<512> BP, TR, SB, ST, MB, MT, LB, LT;
    for (Stage<512>* s : {&BP, &TR, &SB, &ST, &MB, &MT, &LB, &LT}) s->base = i % W;
    for (size_t r = 1; r < i; ++r) {
        BP[r] = pairs[r - 1].bp;
        TR[r] = pairs[r - 1].tr;
    }
    double sb = sum[0], st = sum[1], mb = sum[2], mt = sum[3], lb = sum[4], lt = sum[5];
    const vl zero = vl{}, two = zero + 2.0, four = zero + 4.0, one = zero + 1.0, half = zero + 0.5;
    lagged(
        i, n,
        [&](size_t r) {
            const Pair q = pressure(h[r], l[r], c[r], c[r - 1]);
            BP[r] = q.bp;
            TR[r] = q.tr;
            SB[r] = sb = (sb + q.bp) - BP[r - w[0]];
            ST[r] = st = (st + q.tr) - TR[r - w[0]];
            MB[r] = mb = (mb + q.bp) - BP[r - w[1]];
            MT[r] = mt = (mt + q.tr) - TR[r - w[1]];
            LB[r] = lb = (lb + q.bp) - BP[r - w[2]];
            LT[r] = lt = (lt + q.tr) - TR[r - w[2]];
        },
        [&](size_t j) {
            for (size_t r = j; r < j + W; r += L) {
                const vl vst = at(ST[r]), vmt = at(MT[r]), vlt = at(LT[r]);
                const vl s = vst == zero ? two : (at(SB[r]) / vst) * four;
                const vl m = vmt == zero ? one : (at(MB[r]) / vmt) * two;
                const vl lo = vlt == zero ? half : at(LB[r]) / vlt;
                const vl v = (((m + s) + lo) * (zero + 100.0)) / (zero + 7.0);
                std::memcpy(out + r, &v, sizeof v);
            }
        },
        [&](size_t j) { out[j] = value(SB[j], ST[j], MB[j], MT[j], LB[j], LT[j]); });
}
