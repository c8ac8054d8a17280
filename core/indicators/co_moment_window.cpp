/*
 * Keeps running sums of a, b, their squares and their product over a sliding window of pairs, and
 * turns such sums into a correlation. The sums are taken of distances from an anchor, which leaves
 * variance and covariance unchanged but keeps the squares small. Each finite pair first takes the
 * oldest out of a full ring, then adds itself. The sums are recomputed from the ring around a new
 * anchor at regular intervals, and sooner when rounding or a non-finite sum has spoiled them.
 */
#include "core/indicators/co_moment_window.hpp"

#include <cmath>
#include <limits>

#include "core/traits.hpp"

namespace brenzo::core {

// For the pairs (1, 2), (2, 4), (3, 6) the variances are 2/3 and 8/3 and the covariance 4/3, so
// the answer is 1.
double correlation_readout(double sa, double sb, double saa, double sbb, double sab, double n) {
    const double ma = sa / n;
    const double mb = sb / n;
    double va = saa / n - ma * ma;
    double vb = sbb / n - mb * mb;
    // The negated test turns NaN into 0 as well as a negative rounding residue; a zero variance
    // then answers 0 instead of dividing by it.
    if (!(va > 0.0)) va = 0.0;
    if (!(vb > 0.0)) vb = 0.0;
    if (va == 0.0 || vb == 0.0) return 0.0;
    const double d = vb * va;
    const double cov = sab / n - mb * ma;
    // Two variances of 1e-200 multiply to 0, while the product of their separate roots is still
    // 1e-200.
    const bool root_of_product = d >= std::numeric_limits<double>::min() && is_finite(d);
    double r = cov / (root_of_product ? std::sqrt(d) : std::sqrt(vb) * std::sqrt(va));
    if (r < -1.0) r = -1.0;
    if (r > 1.0) r = 1.0;
    return r;
}

bool AnchoredCoMoments::push(double a, double b) {
    if (!is_finite(a) || !is_finite(b)) return false;
    const bool had = !ring.empty();
    run_a = next_run(run_a, had ? &ring.back().a : nullptr, a, period + 1);
    run_b = next_run(run_b, had ? &ring.back().b : nullptr, b, period + 1);
    if (ring.full()) {
        const CoMomentPair old = ring.pop_front();
        // The old pair must be measured from the anchor its sums were built on, so it leaves
        // before any recentring.
        const double ua = old.a - anchor_a;
        const double ub = old.b - anchor_b;
        sa = sa - ua;
        sb = sb - ub;
        saa = saa - ua * ua;
        sbb = sbb - ub * ub;
        sab = sab - ub * ua;
    }
    ring.push_back({a, b});
    if (!anchor_set) {
        anchor_a = a;
        anchor_b = b;
        anchor_set = true;
    }
    const double ta = a - anchor_a;
    const double tb = b - anchor_b;
    sa = sa + ta;
    sb = sb + tb;
    saa = ta * ta + saa;
    sbb = tb * tb + sbb;
    sab = tb * ta + sab;
    if (saa > peak_a) peak_a = saa;
    if (sbb > peak_b) peak_b = sbb;
    if (++since_rebuild >= period) rebuild();
    const bool finite = is_finite(sa) && is_finite(sb) && is_finite(saa) && is_finite(sbb) && is_finite(sab);
    const bool heal = guard.heal_due(finite, period);
    const double n = static_cast<double>(period);
    const bool lost = !guard.idle && (spread_lost(sa, saa, peak_a, n, SPREAD_TOLERANCE_SQUARES) ||
                                      spread_lost(sb, sbb, peak_b, n, SPREAD_TOLERANCE_SQUARES));
    if (heal || (ring.full() && (run_a == period || run_b == period || lost))) recentre();
    return true;
}

void AnchoredCoMoments::rebuild() {
    recentre();
    since_rebuild = 0;
}

// Needs a non-empty ring; push calls it after adding the pair. A side whose run covers the window
// is anchored on its own value, making its sums exactly 0; otherwise the anchor is the mean.
void AnchoredCoMoments::recentre() {
    const std::size_t m = ring.size();
    double ka = ring.back().a, kb = ring.back().b;
    if (run_a < m || run_b < m) {
        double ta = 0.0, tb = 0.0;
        for (std::size_t i = 0; i < m; ++i) {
            ta = ta + ring[i].a;
            tb = tb + ring[i].b;
        }
        const double c = static_cast<double>(m);
        if (run_a < m) ka = ta / c;
        if (run_b < m) kb = tb / c;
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
    peak_a = aa;
    peak_b = bb;
    const double c = static_cast<double>(m);
    // When even fresh sums fail the spread test, idle stops push from recentring for that reason
    // on every pair.
    guard.idle = spread_lost(a1, aa, aa, c, SPREAD_TOLERANCE_SQUARES) || spread_lost(b1, bb, bb, c, SPREAD_TOLERANCE_SQUARES);
}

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
    peak_a = 0.0;
    peak_b = 0.0;
    run_a = 0;
    run_b = 0;
    guard.reset();
}

}  // namespace brenzo::core
