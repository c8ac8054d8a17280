// Double exponential moving average: 2 * e1 - e2 of two chained averages.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Dema {
    std::size_t period_ = 1;
    ExponentialAverage ema1;
    ExponentialAverage ema2;

    static Result<Dema> create(std::size_t period);
    std::optional<double> update(double x);
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        ema1.reset();
        ema2.reset();
    }
    bool is_ready() const { return ema2.seeded; }
    std::size_t warmup_period() const { return 2 * period_ - 1; }
    std::size_t period() const { return period_; }
};

void dema_fast_kernel(Dema& s, const double* in, std::size_t n, double* out, std::size_t out_n);
// The double average's step on its two averages (the second averaging the
// first; inline: it is every update's), and its exact column routine: the
// values and final state of the step per element. Shared with MACDEXT's
// selectable average.
inline std::optional<double> dema_step(ExponentialAverage& ema1, ExponentialAverage& ema2, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (ema2.seeded) [[likely]] {
        // Both averages seeded (the second only ever is after the first):
        // the two steps straight, each keeping a value it is fed.
        const double e1 = ema1.next(ema1.value, x);
        ema1.value = e1;
        if (!is_finite(e1)) [[unlikely]]
            return std::nullopt;
        const double e2 = ema2.next(ema2.value, e1);
        ema2.value = e2;
        return (e1 + e1) - e2;
    }
    const auto e1 = ema1.level_step(x);
    if (!e1 || !is_finite(*e1)) return std::nullopt;
    const auto e2 = ema2.level_step(*e1);
    if (!e2) return std::nullopt;
    return (*e1 + *e1) - *e2;
}
void dema_batch_exact(ExponentialAverage& ema1, ExponentialAverage& ema2, const double* in, std::size_t n, double* out,
                      std::size_t out_n);

}  // namespace brenzo::core
