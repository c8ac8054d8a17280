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

std::size_t t3_chain(const double* x, std::size_t n, double alpha, double oma, const double* c, double* v,
                     double* out, double* last);

void ordered_window_sums(const double* d, std::size_t m, std::size_t count, double* sums);

}  // namespace brenzo::core::fast
