/*
 * Turns each finite input into four rates of change, averages each rate over its own window, and
 * adds the averages with weights 1 to 4 into the line; a further mean of that line is the signal.
 * The stages fill at different times, and a pair comes out only once all of them and the signal
 * have. A non-finite input is dropped before it touches any state.
 */
#include "core/indicators/momentum/kst.hpp"

#include "core/assert.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// Writes out only on a true return; after false the caller's variable may be uninitialised and
// must not be read.
inline bool step_into(RunningMean& m, double x, double& out) {
    const std::optional<double> v = m.step(x);
    if (v) out = *v;
    return v.has_value();
}
}  // namespace

Result<Kst> Kst::create(std::size_t roc1, std::size_t roc2, std::size_t roc3, std::size_t roc4, std::size_t sma1,
                        std::size_t sma2, std::size_t sma3, std::size_t sma4, std::size_t signal) {
    const std::array<std::size_t, 9> p{roc1, roc2, roc3, roc4, sma1, sma2, sma3, sma4, signal};
    // Zeros are looked for in all nine periods first, so a zero is reported even where an earlier
    // period is too large.
    for (std::size_t v : p)
        if (v == 0) return CoreError::period_zero();
    for (std::size_t v : p)
        if (v > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    Kst k{{RocState(roc1), RocState(roc2), RocState(roc3), RocState(roc4)},
          {RunningMean(sma1), RunningMean(sma2), RunningMean(sma3), RunningMean(sma4)},
          RunningMean(signal),
          std::nullopt,
          p};
    return k;
}

std::optional<KstPair> Kst::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    // Plain locals rather than arrays of optionals: every stage sees x, and
    // an average advances only when its stage gave a rate.
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    bool all = true;
    for (std::size_t i = 0; i < 4; ++i) {
        double base;
        if (!rates[i].push_base(x, base)) {
            all = false;
            continue;
        }
        const double r = roc_percent(x, base);
        rates[i].last = r;
        double m;
        if (step_into(means[i], r, m)) s[i] = m;
        else all = false;
    }
    if (!all) return std::nullopt;
    const double k = ((s[0] + 2.0 * s[1]) + 3.0 * s[2]) + 4.0 * s[3];
    double g;
    if (!step_into(signal, k, g)) return std::nullopt;
    last_signal = g;
    return KstPair{k, g};
}

void Kst::reset() {
    for (RocState& r : rates) r.reset();
    for (RunningMean& m : means) m.reset();
    signal.reset();
    last_signal.reset();
}

std::size_t Kst::warmup_period() const {
    std::size_t m = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Counts the inputs until this stage's mean is full. With rates 10, 15, 20, 30, means 10,
        // 10, 10, 15 and signal 9, the largest sum is 45 and the answer 45 + 9 - 1 = 53.
        const std::size_t w = params[i] + params[4 + i];
        if (w > m) m = w;
    }
    return m + params[8] - 1;
}

}  // namespace brenzo::core
