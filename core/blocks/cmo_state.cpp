#include "core/blocks/cmo_state.hpp"

#include "core/blocks/bounded_ratio.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// The sums against the window's gains and losses.
[[gnu::cold, gnu::noinline]] void rebuild(CmoState& s) {
    const std::size_t k = s.pairs.size();
    s.gain_sum = checked_sum(s.gain_sum, k, [&](std::size_t i) { return s.pairs[i].gain; });
    s.loss_sum = checked_sum(s.loss_sum, k, [&](std::size_t i) { return s.pairs[i].loss; });
}

// The sums' tests after a change has entered: a sum below zero is the
// residue of a change that has left the window (its sum has no negative
// term): it is checked at once, so the oscillator stays within its bounds.
// And a spike leaving a sum (spike_left) of a window that holds one of its
// kind checks it at once too. For a part g >= 0 leaving a sum G, G < 0 or
// spike_left(g, G) is G < g * share (share = SPIKE_SHARE, or 0 for a window
// of one change); a sum set to zero is neither.
[[gnu::always_inline]] inline void settle(CmoState& s, double g, double l, CmoMove old, CmoMove in) {
    const bool no_gain = s.without_gains(), no_loss = s.without_losses();
    s.gain_sum = no_gain ? 0.0 : g + in.gain;
    s.loss_sum = no_loss ? 0.0 : l + in.loss;
    const double gain_edge = no_gain ? 0.0 : old.gain * s.share;
    const double loss_edge = no_loss ? 0.0 : old.loss * s.share;
    if (s.check.due() | (s.gain_sum < gain_edge) | (s.loss_sum < loss_edge)) [[unlikely]]
        rebuild(s);
}

// The sums g and l where one is not finite, after the
// leaving change has been taken away: a change entered at step t leaves at
// step t + n, so re-summing n steps after the sums went bad catches the
// first moment they can heal. The re-sum is over the first `held` pairs,
// the window without the change entering now.
[[gnu::cold, gnu::noinline]] void heal(CmoState& s, double& g, double& l, std::size_t held) {
    if (++s.overflow_steps < s.period) return;
    auto resum = [&](double CmoMove::*field) {
        double r = 0.0;
        for (std::size_t i = 0; i < held; ++i) r = r + s.pairs[i].*field;
        return r;
    };
    if (!is_finite(g)) g = resum(&CmoMove::gain);
    if (!is_finite(l)) l = resum(&CmoMove::loss);
    s.overflow_steps = 0;
}

// The steps before the window is full: no change leaves.
[[gnu::noinline]] std::optional<double> fill_step(CmoState& s, CmoMove in) {
    double g = s.gain_sum, l = s.loss_sum;
    if (!is_finite(g) || !is_finite(l)) [[unlikely]]
        heal(s, g, l, s.pairs.size());
    s.hold(in);
    settle(s, g, l, CmoMove{0.0, 0.0}, in);
    if (!s.pairs.full()) return std::nullopt;
    const double value = percent_balance(s.gain_sum, s.loss_sum);
    s.last = value;
    return value;
}
}  // namespace

// On a full window the entering change takes the leaving one's slot in one
// step of the ring; the sums' arithmetic is the same in either case.
std::optional<double> cmo_step(CmoState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (!s.prev) {
        s.prev = x;
        return std::nullopt;
    }
    const double d = x - *s.prev;
    s.prev = x;
    const CmoMove in{d > 0.0 ? d : 0.0, -d > 0.0 ? -d : 0.0};
    if (!s.pairs.full()) [[unlikely]]
        return fill_step(s, in);
    const CmoMove old = s.pairs.replace_front(in);
    double g = s.gain_sum - old.gain, l = s.loss_sum - old.loss;
    if (!is_finite(g) || !is_finite(l)) [[unlikely]]
        heal(s, g, l, s.period - 1);
    s.count(in);
    settle(s, g, l, old, in);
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
