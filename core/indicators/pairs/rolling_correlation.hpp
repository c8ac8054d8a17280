// Pearson correlation of the last `period` changes of two series: 0.0 where
// either series of changes is flat, bounded to [-1, 1].
#pragma once
#include "core/indicators/pairs/pair_changes.hpp"

namespace brenzo::core {

struct RollingCorrelationTraits {
    static constexpr const char* minimum_message = "rolling correlation needs period >= 2";
    static double readout(const AnchoredCoMoments& w) { return w.correlation(); }
    static constexpr CoMomentReadout lap_readout = CoMomentReadout::Correlation;
};
using RollingCorrelation = PairChangeMoments<RollingCorrelationTraits>;

}  // namespace brenzo::core
