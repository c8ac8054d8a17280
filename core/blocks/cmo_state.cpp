#include "core/blocks/cmo_state.hpp"

#include "core/blocks/bounded_ratio.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// Oldest first from +0.0, over the pairs held now.
template <class Field>
double resum(const Ring<CmoMove>& pairs, Field field) {
    double s = 0.0;
    for (std::size_t i = 0; i < pairs.size(); ++i) s = s + pairs[i].*field;
    return s;
}
// The sums against the window's gains and losses.
[[gnu::cold, gnu::noinline]] void rebuild(CmoState& s) {
    const std::size_t k = s.pairs.size();
    s.gain_sum = checked_sum(s.gain_sum, k, [&](std::size_t i) { return s.pairs[i].gain; });
    s.loss_sum = checked_sum(s.loss_sum, k, [&](std::size_t i) { return s.pairs[i].loss; });
}
}  // namespace

std::optional<double> cmo_step(CmoState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (!s.prev) {
        s.prev = x;
        return std::nullopt;
    }
    const double d = x - *s.prev;
    s.prev = x;
    CmoMove old{0.0, 0.0};
    if (s.pairs.full()) {
        old = s.pairs.pop_front();
        s.gain_sum = s.gain_sum - old.gain;
        s.loss_sum = s.loss_sum - old.loss;
    }
    const bool gain_bad = !is_finite(s.gain_sum);
    const bool loss_bad = !is_finite(s.loss_sum);
    if (gain_bad || loss_bad) {
        // A change entered at step t leaves at step t + n, so re-summing n
        // steps after the sums went bad catches the first moment they can heal.
        if (++s.overflow_steps >= s.period) {
            if (gain_bad) s.gain_sum = resum(s.pairs, &CmoMove::gain);
            if (loss_bad) s.loss_sum = resum(s.pairs, &CmoMove::loss);
            s.overflow_steps = 0;
        }
    }
    const double gain = d > 0.0 ? d : 0.0;
    const double loss = -d > 0.0 ? -d : 0.0;
    s.hold({gain, loss});
    const bool no_gain = s.without_gains(), no_loss = s.without_losses();
    s.gain_sum = no_gain ? 0.0 : s.gain_sum + gain;
    s.loss_sum = no_loss ? 0.0 : s.loss_sum + loss;
    // A sum below zero is the residue of a change that has left the window
    // (its sum has no negative term): it is checked at once, so the
    // oscillator stays within its bounds.
    // And a spike leaving a sum (spike_left) of a window that holds one of
    // its kind checks it at once too. For a part g >= 0 leaving a sum G,
    // G < 0 or spike_left(g, G) is G < g * share (share = SPIKE_SHARE, or
    // 0 for a window of one change); a sum set to zero is neither.
    const double gain_edge = no_gain ? 0.0 : old.gain * s.share;
    const double loss_edge = no_loss ? 0.0 : old.loss * s.share;
    if (s.check.due() | (s.gain_sum < gain_edge) | (s.loss_sum < loss_edge)) [[unlikely]]
        rebuild(s);
    if (!s.pairs.full()) return std::nullopt;
    const double value = percent_balance(s.gain_sum, s.loss_sum);
    s.last = value;
    return value;
}

std::optional<double> CmoState::step(double x) { return cmo_step(*this, x); }

void CmoState::reset() {
    prev.reset();
    last.reset();
    pairs.clear();
    gain_sum = 0.0;
    loss_sum = 0.0;
    overflow_steps = 0;
    gainless = 0;
    lossless = 0;
    check.reset();
}

}  // namespace brenzo::core
