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

// True at CpuLevel 1 and 2, where the FMA-instruction loops run.
bool fma_available();
void rsi_wilder_fma(const double* x, std::size_t start, std::size_t n, double pm1, double inv, double* prev,
                    double* avg_gain, double* avg_loss, double* out);
void rsi_blocks(const double* x, std::size_t start, std::size_t n, double r, double k, double* avg_gain,
                double* avg_loss, double* out);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

void wma(const double* x, std::size_t n, std::size_t p, double* out);

}  // namespace brenzo::core::fast
