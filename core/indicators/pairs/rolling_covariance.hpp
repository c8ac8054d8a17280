// Population covariance of the last `period` changes of two series.
#pragma once
#include "core/indicators/pairs/pair_changes.hpp"

namespace brenzo::core {

struct RollingCovarianceTraits {
    static constexpr const char* minimum_message = "rolling covariance needs period >= 2";
    static double readout(const AnchoredCoMoments& w) { return w.covariance(); }
    static constexpr CoMomentReadout lap_readout = CoMomentReadout::Covariance;
};
using RollingCovariance = PairChangeMoments<RollingCovarianceTraits>;

}  // namespace brenzo::core
