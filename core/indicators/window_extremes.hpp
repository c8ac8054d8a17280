// The largest and smallest value of a window by a full scan, from -infinity
// and +infinity; a NaN entry never wins a comparison and so is skipped.
#pragma once
#include <limits>

#include "core/ring.hpp"

namespace brenzo::core {

inline double window_max(const Ring<double>& w) {
    double m = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < w.size(); ++i)
        if (w[i] > m) m = w[i];
    return m;
}

inline double window_min(const Ring<double>& w) {
    double m = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < w.size(); ++i)
        if (w[i] < m) m = w[i];
    return m;
}

}  // namespace brenzo::core
