// The one place where a vectorised body is chosen by CpuLevel.
#pragma once
#include <cstddef>

namespace brenzo::core::fast {

void sma(const double* x, std::size_t n, std::size_t p, double* out);
double ema(const double* x, std::size_t start, std::size_t n, double alpha, double d, double y, double* out);
bool bounded(const double* x, std::size_t n, double bound);
bool hlc_valid(const double* h, const double* l, const double* c, std::size_t n);
bool ohlcv_within(const double* o, const double* h, const double* l, const double* c, const double* v,
                  std::size_t n, double bound);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

void macd_exact(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g, const double* coef,
                double* out, double* end);
void macd_lookahead(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                    const double* coef, double* out, double* end);

}  // namespace brenzo::core::fast
