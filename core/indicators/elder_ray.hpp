// Elder ray: bull power (high minus an exponential average of the close) and
// bear power (low minus that average).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/candle_batch.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Subtracts one exponential average of the closes from each candle's high and low. The average is
// the only state that changes. The row callback in batch goes through update, so streamed and
// batched candles advance the same average and follow the same rules for missing values.
struct ElderRay {
    std::size_t period;
    ExponentialAverage average;

    static Result<ElderRay> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ElderRay{period, ExponentialAverage(period)};
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        // Returning before the step keeps a non-finite close out of the average, which stays as it
        // was.
        if (!is_finite(c.close)) return std::nullopt;
        std::optional<double> v = average.step(c.close);
        if (!v) return std::nullopt;
        return std::array<double, 2>{c.high - *v, c.low - *v};
    }
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_n) {
        BRZ_ASSERT(out_n == 2 * cols[0].size(), "batch output must hold two values per input");
        // Filled first because the callback writes nothing for a row without an answer.
        for (std::size_t i = 0; i < out_n; ++i) out[i] = NO_VALUE;
        CandleColumns cc;
        cc.high = cols[0].data();
        cc.low = cols[1].data();
        cc.close = cols[2].data();
        cc.n = cols[0].size();
        return candle_batch_rows(cc, [&](const Candle& c, std::size_t i) {
            if (auto v = update(c)) {
                // Row i owns slots 2i and 2i + 1, so row 3 writes 6 and 7.
                out[2 * i] = (*v)[0];
                out[2 * i + 1] = (*v)[1];
            }
        });
    }
    void reset() { average.reset(); }
    bool is_ready() const { return average.seeded; }
    std::size_t warmup_period() const { return period; }
    std::size_t get_period() const { return period; }
};

}  // namespace brenzo::core
