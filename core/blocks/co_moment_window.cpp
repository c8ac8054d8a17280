/*
 * Reads a correlation out of window sums and recomputes those sums exactly when the running ones
 * can no longer be relied on. Pushes update the sums in place; a scheduled rebuild goes straight
 * to the recomputation, while a suspicious spread or a non-finite sum goes through settle(), which
 * lets the guard decide. Recomputing reads the ring and rewrites anchors, sums and watch floors
 * together, since the sums mean nothing without their anchors. The lap function hands the same
 * state to a batch kernel and restores the window afterwards.
 */
#include "core/blocks/co_moment_window.hpp"

#include <cmath>
#include <limits>

#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

double correlation_readout(double sa, double sb, double saa, double sbb, double sab, double n) {
    const double ma = sa / n;
    const double mb = sb / n;
    double va = saa / n - ma * ma;
    double vb = sbb / n - mb * mb;
    // Written as a negated test so that a NaN variance also becomes 0 and the answer 0.0; a NaN
    // can still come in through cov.
    if (!(va > 0.0)) va = 0.0;
    if (!(vb > 0.0)) vb = 0.0;
    if (va == 0.0 || vb == 0.0) return 0.0;
    const double d = vb * va;
    const double cov = sab / n - mb * ma;
    // With va = vb = 1e200 the product is infinite, but the separate roots give 1e100 * 1e100 =
    // 1e200.
    const bool root_of_product = d >= std::numeric_limits<double>::min() && is_finite(d);
    double r = cov / (root_of_product ? std::sqrt(d) : std::sqrt(vb) * std::sqrt(va));
    if (r < -1.0) r = -1.0;
    if (r > 1.0) r = 1.0;
    return r;
}

void AnchoredCoMoments::recentre() {
    const std::size_t m = ring.size();
    if (m == 2) return recentre_two();
    if (m == 3) return recentre_three();
    // A flat series is anchored on its own value, which makes its deviations exactly zero; a
    // rounded mean might not.
    double ka = ring.back().a, kb = ring.back().b;
    const bool flat_a = watch_a.flat(m), flat_b = watch_b.flat(m);
    if (!flat_a || !flat_b) {
        double ta = 0.0, tb = 0.0;
        for (std::size_t i = 0; i < m; ++i) {
            ta = ta + ring[i].a;
            tb = tb + ring[i].b;
        }
        const double c = static_cast<double>(m);
        if (!flat_a) ka = ta / c;
        if (!flat_b) kb = tb / c;
    }
    anchor_a = ka;
    anchor_b = kb;
    anchor_set = true;
    double a1 = 0.0, b1 = 0.0, aa = 0.0, bb = 0.0, ab = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        const double ja = ring[i].a - ka;
        const double jb = ring[i].b - kb;
        a1 = a1 + ja;
        b1 = b1 + jb;
        aa = aa + ja * ja;
        bb = bb + jb * jb;
        ab = ab + jb * ja;
    }
    sa = a1;
    sb = b1;
    saa = aa;
    sbb = bb;
    sab = ab;
    const double c = static_cast<double>(m);
    const bool lost_a = watch_a.recomputed(a1, aa, c, c * SPREAD_TOLERANCE_SQUARES);
    const bool lost_b = watch_b.recomputed(b1, bb, c, c * SPREAD_TOLERANCE_SQUARES);
    guard.idle = lost_a || lost_b;
}

void AnchoredCoMoments::recentre_three() {
    const CoMomentPair q0 = ring[0], q1 = ring[1], q2 = ring[2];
    // Three values of 0.1 sum to 0.30000000000000004, and a third of that is not 0.1, hence the
    // newest value as anchor when flat.
    double ka = q2.a, kb = q2.b;
    const bool flat_a = watch_a.flat(3), flat_b = watch_b.flat(3);
    if (!flat_a || !flat_b) {
        const double ta = ((0.0 + q0.a) + q1.a) + q2.a;
        const double tb = ((0.0 + q0.b) + q1.b) + q2.b;
        if (!flat_a) ka = ta / 3.0;
        if (!flat_b) kb = tb / 3.0;
    }
    anchor_a = ka;
    anchor_b = kb;
    anchor_set = true;
    const double a0 = q0.a - ka, a1 = q1.a - ka, a2 = q2.a - ka;
    const double b0 = q0.b - kb, b1 = q1.b - kb, b2 = q2.b - kb;
    // The leading 0.0 is not redundant: it turns a first term of -0.0 into +0.0, as the loop in
    // recentre() does, so both agree bit for bit.
    sa = ((0.0 + a0) + a1) + a2;
    sb = ((0.0 + b0) + b1) + b2;
    saa = ((0.0 + a0 * a0) + a1 * a1) + a2 * a2;
    sbb = ((0.0 + b0 * b0) + b1 * b1) + b2 * b2;
    sab = ((0.0 + b0 * a0) + b1 * a1) + b2 * a2;
    const bool lost_a = watch_a.recomputed(sa, saa, 3.0, 3.0 * SPREAD_TOLERANCE_SQUARES);
    const bool lost_b = watch_b.recomputed(sb, sbb, 3.0, 3.0 * SPREAD_TOLERANCE_SQUARES);
    guard.idle = lost_a || lost_b;
}

void AnchoredCoMoments::settle() {
    const bool finite = both_finite(sa, sb) && both_finite(saa, sbb) && both_finite(sab, 0.0);
    const double n = static_cast<double>(period);
    // A NaN spread compares false here and is caught by the finite test instead.
    const bool lost = saa * n - sa * sa < watch_a.floor || sbb * n - sb * sb < watch_b.floor;
    const bool near = saa * n - sa * sa < watch_a.floor * near_share ||
                      sbb * n - sb * sb < watch_b.floor * near_share;
    const bool just_flat = watch_a.run == period || watch_b.run == period || two_a.just_two(period) ||
                           two_b.just_two(period);
    // Leaves since_rebuild alone, so an early recomputation does not move the scheduled one.
    if (guard.recompute_due(finite, ring.full(), just_flat, lost || near, period)) recentre();
}

// Keeps period, near_share, count and count_tolerance, which depend on the window length alone.
// With anchor_set false, the next pair becomes the anchor.
void AnchoredCoMoments::reset() {
    ring.clear();
    anchor_a = 0.0;
    anchor_b = 0.0;
    sa = 0.0;
    sb = 0.0;
    saa = 0.0;
    sbb = 0.0;
    sab = 0.0;
    since_rebuild = 0;
    anchor_set = false;
    watch_a.reset();
    watch_b.reset();
    two_a.reset();
    two_b.reset();
    guard.reset();
    wild_left = 0;
}

std::size_t co_moment_laps(AnchoredCoMoments& w, const double* a, const double* b, std::size_t n,
                           CoMomentReadout kind, double* u, double* out) {
    const std::size_t p = w.period;
    // The order of the slots is shared with the kernel and with the copy back below; the runs
    // travel as doubles.
    double state[11] = {w.anchor_a,      w.anchor_b,      w.sa,
                        w.sb,            w.saa,           w.sbb,
                        w.sab,           w.watch_a.floor, w.watch_b.floor,
                        static_cast<double>(w.watch_a.run), static_cast<double>(w.watch_b.run)};
    const std::size_t k =
        fast::co_moment_laps(a, b, n, p, SPREAD_TOLERANCE_SQUARES, w.near_share, static_cast<int>(kind),
                              state, u, out);
    // The kernel worked on the local array, so the window is still unchanged here.
    if (k == 0) return 0;
    // The window as the last lap's closing rebuild left it.
    const double* la = a + k - p;
    // For p = 5 and k = 15 these are pairs 10 to 14.
    const double* lb = b + k - p;
    w.ring.clear();
    for (std::size_t j = 0; j < p; ++j) w.ring.push_back({la[j], lb[j]});
    w.anchor_a = state[0];
    w.anchor_b = state[1];
    w.sa = state[2];
    w.sb = state[3];
    w.saa = state[4];
    w.sbb = state[5];
    w.sab = state[6];
    w.watch_a.floor = state[7];
    w.watch_b.floor = state[8];
    w.watch_a.run = static_cast<std::size_t>(state[9]);
    w.watch_b.run = static_cast<std::size_t>(state[10]);
    w.watch_a.last = la[p - 1];
    w.watch_b.last = lb[p - 1];
    // Starts one pair before the window, so when k == p it reads a[-1]: the pairs before a must be
    // readable.
    w.two_a.found(la - 1, p + 1, p);
    w.two_b.found(lb - 1, p + 1, p);
    const double nf = static_cast<double>(p);
    // Tests n * saa - sa * sa, and the same for b, against the restored floors.
    w.guard.idle = (state[4] * nf - state[2] * state[2] < state[7]) || (state[5] * nf - state[3] * state[3] < state[8]);
    return k;
}

}  // namespace brenzo::core
