/*
 * Sums a ring again, oldest first: from h to its end, then up to h.
 */
#include "core/blocks/running_mean.hpp"

namespace brenzo::core {

double RunningMean::resum_at(std::size_t h) const {
    double s = -0.0;
    for (std::size_t i = h; i < period; ++i) s = s + ring[i];
    for (std::size_t i = 0; i < h; ++i) s = s + ring[i];
    return s;
}

}  // namespace brenzo::core
