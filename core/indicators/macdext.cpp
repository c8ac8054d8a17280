/*
 * Computes a MACD whose fast, slow and signal averages can each be of a different kind, chosen by
 * a code from 0 to 5. MovingAverageKind holds the chosen state in a variant and dispatches on its
 * index; MacdExt feeds the input to the fast and slow averages and their difference to the signal
 * average.
 */
#include "core/indicators/macdext.hpp"

#include "core/assert.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The variant index of the state matches the code, and warmup and moving_average_kind_step rely on
// that. A zero period is tested here for code 5 alone, through trima_new; MacdExt::create refuses
// zero for every kind beforehand.
Result<MovingAverageKind> MovingAverageKind::create(std::uint32_t code, std::size_t p) {
    if (code == 5) {
        Result<TrimaState> t = trima_new(p);
        if (!t) return t.error();
        return MovingAverageKind{std::move(t).value(), p};
    }
    if (p > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    switch (code) {
        case 0: return MovingAverageKind{RunningMean(p), p};
        case 1: return MovingAverageKind{ExponentialAverage(p), p};
        case 2: return MovingAverageKind{WmaState(p), p};
        case 3: return MovingAverageKind{DemaPair{p, ExponentialAverage(p), ExponentialAverage(p)}, p};
        default: return MovingAverageKind{TemaState(p), p};
    }
}

std::size_t MovingAverageKind::warmup() const {
    switch (state.index()) {
        // Each further average starts on the first output of the one before it, sharing that step:
        // period 5 gives 9 here and 13 for the triple form.
        case 3: return 2 * period - 1;
        case 4: return 3 * period - 2;
        default: return period;
    }
}

void MovingAverageKind::reset() {
    std::visit([](auto& s) { s.reset(); }, state);
}

std::optional<double> moving_average_kind_step(MovingAverageKind& k, double x) {
    switch (k.state.index()) {
        case 0: return std::get<0>(k.state).step(x);
        case 1:
            if (!is_finite(x)) return std::nullopt;
            return std::get<1>(k.state).step(x);
        case 2: return wma_step(std::get<2>(k.state), x);
        case 3: {
            if (!is_finite(x)) return std::nullopt;
            DemaPair& d = std::get<3>(k.state);
            const std::optional<double> e1 = d.first.step(x);
            // Finite inputs can still overflow the first average, and such a result must not enter
            // the second.
            if (!e1 || !is_finite(*e1)) return std::nullopt;
            const std::optional<double> e2 = d.second.step(*e1);
            if (!e2) return std::nullopt;
            return (*e1 + *e1) - *e2;
        }
        case 4: return tema_step(std::get<4>(k.state), x);
        default: return trima_step(std::get<5>(k.state), x);
    }
}

Result<MacdExt> MacdExt::create(std::size_t fast, std::uint32_t fast_matype, std::size_t slow,
                                std::uint32_t slow_matype, std::size_t signal, std::uint32_t signal_matype) {
    constexpr const char* CODE = "unsupported moving-average type code (expected 0..=5)";
    // Codes are checked before any average is built, because MovingAverageKind::create would treat
    // an unknown one as code 4.
    if (fast_matype > 5 || slow_matype > 5 || signal_matype > 5) return CoreError::invalid_period(CODE);
    if (fast == 0 || slow == 0 || signal == 0) return CoreError::period_zero();
    if (fast >= slow) return CoreError::invalid_period("fast period must be < slow period");
    Result<MovingAverageKind> f = MovingAverageKind::create(fast_matype, fast);
    if (!f) return f.error();
    Result<MovingAverageKind> s = MovingAverageKind::create(slow_matype, slow);
    if (!s) return s.error();
    Result<MovingAverageKind> g = MovingAverageKind::create(signal_matype, signal);
    if (!g) return g.error();
    return MacdExt{std::move(f).value(), std::move(s).value(), std::move(g).value(), false};
}

std::optional<std::array<double, 3>> MacdExt::update(double x) {
    const std::optional<double> f = moving_average_kind_step(fast, x);
    const std::optional<double> s = moving_average_kind_step(slow, x);
    // Both averages have already taken x by now, so they stay in step; the signal average starts
    // only when both have a value.
    if (!f || !s) return std::nullopt;
    const double m = *f - *s;
    const std::optional<double> g = moving_average_kind_step(signal, m);
    if (!g) return std::nullopt;
    ready = true;
    return std::array<double, 3>{m, *g, m - *g};
}

void MacdExt::reset() {
    fast.reset();
    slow.reset();
    signal.reset();
    ready = false;
}

std::size_t MacdExt::warmup_period() const {
    const std::size_t wf = fast.warmup(), ws = slow.warmup();
    // The input that completes the slower average also gives the signal its first value, hence the
    // minus one: simple averages of 12, 26 and 9 need 26 + 9 - 1 = 34 inputs.
    return (wf > ws ? wf : ws) + signal.warmup() - 1;
}

}  // namespace brenzo::core
