// Price oscillators over a fast and a slow exponential average: APO (their
// difference), PPO (the difference in percent of the slow average) and
// PpoHistogram (the PPO minus an exponential average of itself).
#pragma once
#include <cstddef>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/settled_level.hpp"
#include "core/fast/dispatch.hpp"
#include "core/indicators/momentum/macd.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Below this magnitude no sum, average or difference of these classes can
// overflow, so once the averages are seeded the finiteness tests of the step
// cannot fail and a column runs without them.
inline constexpr double STEADY_INPUT_BOUND = 1e300;

// The period rules of the fast/slow average pairs (APO, PPO and their kin).
inline Status check_pair(std::size_t fast, std::size_t slow, const char* order_message) {
    if (Status e = check_periods(fast, slow)) return *e;
    if (fast >= slow) return CoreError::invalid_period(order_message);
    if (slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return std::nullopt;
}

// The two averages, both stepped on every finite input; `settled` tells a
// step whose averages have both settled on an input that holds still (their
// difference is then 0.0).
struct AveragePair {
    ExponentialAverage fast;
    ExponentialAverage slow;
    InputHalt halt;
    bool settled = false;

    std::optional<std::pair<double, double>> step(double x) {
        const bool h = halt.take(x);
        std::optional<double> f = fast.step(x);
        std::optional<double> s = slow.step(x);
        if (!f || !s) return std::nullopt;
        settled = h && pair_settled(x, *f, fast.period, *s, slow.period);
        return std::pair{*f, *s};
    }
    // step() once the slow average is seeded (the fast one is then seeded
    // too): the plain steps inline, the settle test only on a repeat.
    [[gnu::always_inline]] void seeded_step(double x) {
        const bool h = halt.take(x);
        fast.value = std::fma(fast.alpha, x, fast.one_minus_alpha * fast.value);
        slow.value = std::fma(slow.alpha, x, slow.one_minus_alpha * slow.value);
        settled = h && pair_settled(x, fast.value, fast.period, slow.value, slow.period);
    }
    void reset() {
        fast.reset();
        slow.reset();
        halt.reset();
        settled = false;
    }
};

struct Ppo {
    std::optional<double> last;
    AveragePair pair;
    std::size_t fast_period, slow_period;

    static Result<Ppo> create(std::size_t fast, std::size_t slow);
    std::optional<double> update(double x);
    // The average-pair road: values and state those of the step row by row;
    // faster than the frame's row loop.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        last.reset();
        pair.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return slow_period; }
    std::tuple<std::size_t, std::size_t> periods() const { return {fast_period, slow_period}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
