// SHANNONENT: Shannon entropy in bits of a histogram of the last `period`
// values, `bins` equal bins from the window's minimum to its maximum.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "core/indicators/statistics/value_ring_indicator.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct ShannonEntropy : AnsweringRingIndicator {
    std::size_t bins = 2;
    // Work storage allocated once: a counter per bin when there are no more
    // bins than values, else the values' bin indices, sorted per answer.
    std::unique_ptr<std::uint64_t[]> work;

    static Result<ShannonEntropy> create(std::size_t period, std::size_t bins);
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return answer(entropy());
    }
    std::tuple<std::size_t, std::size_t> params() const { return {period(), bins}; }

private:
    double entropy();
};

}  // namespace brenzo::core
