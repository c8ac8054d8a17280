// SHANNONENT: Shannon entropy in bits of a histogram of the last `period`
// values, `bins` equal bins from the window's minimum to its maximum.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct ShannonEntropy {
    std::optional<double> last;
    Ring<double> ring;
    std::size_t period = 1;
    std::size_t bins = 2;
    // Work storage allocated once: a counter per bin when there are no more
    // bins than values, else the values' bin indices, sorted per answer.
    std::unique_ptr<std::uint64_t[]> work;

    static Result<ShannonEntropy> create(std::size_t period, std::size_t bins);
    std::optional<double> update(double x);
    void reset() {
        last.reset();
        ring.clear();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period; }
    std::tuple<std::size_t, std::size_t> params() const { return {period, bins}; }
    std::optional<double> value() const { return last; }

private:
    double entropy();
};

}  // namespace brenzo::core
