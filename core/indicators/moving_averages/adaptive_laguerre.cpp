/*
 * Steps a four-stage recursive filter whose factor adapts to how far inputs land from its previous
 * output. Each finite input first adds its distance to a rolling window, which scales that
 * distance to a 0..1 rank between the window's extremes; the median of up to five such ranks
 * becomes the factor. Only then do the stages move, and their weighted mean is both the answer and
 * the reference for the next distance. State advances during warmup too, but answers are held back
 * until the window is full.
 */
#include "core/indicators/moving_averages/adaptive_laguerre.hpp"

#include <cmath>

#include "core/blocks/sorted_window.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

void AdaptiveLaguerreState::reset() {
    has_prev = false;
    filt = 0.0;
    diffs.clear();
    l0 = l1 = l2 = l3 = 0.0;
    alpha = 1.0;
    alpha_slots = {};
    slot_count = 0;
}

void sort_up_to_five(double* v, std::size_t n) {
    BRZ_ASSERT(n <= 5, "at most five slots");
    for (std::size_t i = 1; i < n; ++i) {
        const double x = v[i];
        std::size_t j = i;
        // The strict comparison stops at an equal value, which keeps equal entries in arrival
        // order.
        while (j > 0 && total_order_less(x, v[j - 1])) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = x;
    }
}

std::optional<double> adaptive_laguerre_step(AdaptiveLaguerreState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    double diff = 0.0;
    if (!s.has_prev) {
        s.l0 = s.l1 = s.l2 = s.l3 = x;
    } else {
        diff = std::fabs(x - s.filt);
    }
    if (s.diffs.full()) s.diffs.pop_front();
    s.diffs.push_back(diff);
    double hi = -1.7976931348623157e308, lo = 1.7976931348623157e308;
    for (std::size_t i = 0; i < s.diffs.size(); ++i) {
        const double d = s.diffs[i];
        if (d > hi) hi = d;
        if (d < lo) lo = d;
    }
    // When all distances in the window are equal, the division below would be 0 / 0; no slot is
    // added and the factor stays as it was, 1.0 at the start.
    if (!(hi - lo <= 0.0)) {
        const double r = (diff - lo) / (hi - lo);
        if (s.slot_count == 5) {
            for (std::size_t i = 0; i < 4; ++i) s.alpha_slots[i] = s.alpha_slots[i + 1];
            s.alpha_slots[4] = r;
        } else {
            s.alpha_slots[s.slot_count++] = r;
        }
        // The sort works on a copy because the slots must stay in arrival order for the shift
        // above to drop the oldest.
        std::array<double, 5> sorted = s.alpha_slots;
        const std::size_t k = s.slot_count;
        if (k >= 2) sort_up_to_five(sorted.data(), k);
        // Five slots take sorted[2]; four take the midpoint of sorted[1] and sorted[2].
        s.alpha = k % 2 == 1 ? sorted[k / 2] : midpoint(sorted[k / 2 - 1], sorted[k / 2]);
    }
    // Four stages equal to the input stay as they are, and the weighted mean
    // of four equal stages is their value: a level answers itself.
    if (!(x == s.l0 && x == s.l1 && x == s.l2 && x == s.l3)) {
        const double a = s.alpha;
        const double w = 1.0 - a;
        const double n0 = w * s.l0 + x * a;
        // Each stage needs the old value of the stage before it as well as the new one, so the
        // results wait in locals until all four are done.
        const double n1 = w * s.l1 + (s.l0 - w * n0);
        const double n2 = w * s.l2 + (s.l1 - w * n1);
        const double n3 = w * s.l3 + (s.l2 - w * n2);
        s.l0 = n0;
        s.l1 = n1;
        s.l2 = n2;
        s.l3 = n3;
    }
    const bool level = s.l0 == s.l1 && s.l1 == s.l2 && s.l2 == s.l3;
    s.filt = level ? s.l0 : (((s.l2 + s.l2) + ((s.l1 + s.l1) + s.l0)) + s.l3) / 6.0;
    s.has_prev = true;
    if (!s.diffs.full()) return std::nullopt;
    return s.filt;
}

Result<AdaptiveLaguerre> AdaptiveLaguerre::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    AdaptiveLaguerre a;
    a.state.diffs = Ring<double>(period);
    a.state.period = period;
    return a;
}


}  // namespace brenzo::core
