// The whole-column candle validators; the vectorised bodies sit in core/fast/.
#include "core/fast/dispatch.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

bool hlc_columns_valid(const double* high, const double* low, const double* close, std::size_t n) {
    return fast::hlc_valid(high, low, close, n);
}

bool ohlcv_columns_within(const double* open, const double* high, const double* low,
                          const double* close, const double* volume, std::size_t n, double bound) {
    return fast::ohlcv_within(open, high, low, close, volume, n, bound);
}

}  // namespace brenzo::core
