// Know Sure Thing: the weighted sum of four smoothed percent rates of change,
// with a simple mean of that sum as its signal line.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/indicators/momentum/roc.hpp"

namespace brenzo::core {

using KstPair = std::array<double, 2>;  // kst, signal

struct Kst {
    std::array<RocState, 4> rates;
    std::array<RunningMean, 4> means;
    RunningMean signal;
    std::optional<double> last_signal;
    std::array<std::size_t, 9> params;  // roc1..roc4, sma1..sma4, signal

    static Result<Kst> create(std::size_t roc1, std::size_t roc2, std::size_t roc3, std::size_t roc4,
                              std::size_t sma1, std::size_t sma2, std::size_t sma3, std::size_t sma4,
                              std::size_t signal);
    std::optional<KstPair> update(double x);
    void reset();
    bool is_ready() const { return last_signal.has_value(); }
    std::size_t warmup_period() const;
};

}  // namespace brenzo::core
