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

void bollinger(const double* x, std::size_t len, std::size_t n, double multiplier, double* u, double* out);
void bollinger_rows(const double* s1, const double* s2, const double* k, std::size_t m, double n, double multiplier,
                    double* out, bool stream, bool fence);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

double atr(const double* h, const double* l, const double* c, std::size_t start, std::size_t n, double coef,
           double lambda, double y, double* out);

}  // namespace brenzo::core::fast
