// Vectorised kernel bodies, one definition per instruction set, each in its own
// translation unit under core/fast/<isa>/. Plain C-style interfaces only: the
// bodies share no inline code with the rest of the library. The dispatcher
// (core/fast/dispatch.cpp) picks one by CpuLevel.
#pragma once
#include <cstddef>

namespace brenzo::core::fast {

// Simple moving average: writes out[p-1 .. n-1] (n >= p >= 1); the window sum is
// re-summed from the input every 16 * p outputs, each output is S * (1/p).
void sma_portable(const double* x, std::size_t n, std::size_t p, double* out);
void sma_avx2(const double* x, std::size_t n, std::size_t p, double* out);

// Exponential recursion after the seed: for i in [start, n),
// y = alpha * x[i] + d * y, evaluated in blocks of eight with powers of d.
// `y` enters as the seed value (output start - 1); answers the last value.
double ema_portable(const double* x, std::size_t start, std::size_t n, double alpha, double d,
                    double y, double* out);
double ema_avx2(const double* x, std::size_t start, std::size_t n, double alpha, double d, double y,
                double* out);

// |x| <= bound for every value of the block (NaN fails).
bool bounded_portable(const double* x, std::size_t n, double bound);
bool bounded_avx2(const double* x, std::size_t n, double bound);

// Column validators (see core/ohlcv.hpp).
bool hlc_valid_portable(const double* h, const double* l, const double* c, std::size_t n);
bool hlc_valid_avx2(const double* h, const double* l, const double* c, std::size_t n);
bool ohlcv_within_portable(const double* o, const double* h, const double* l, const double* c,
                           const double* v, std::size_t n, double bound);
bool ohlcv_within_avx2(const double* o, const double* h, const double* l, const double* c,
                       const double* v, std::size_t n, double bound);
bool ohlcv_within_avx512(const double* o, const double* h, const double* l, const double* c,
                         const double* v, std::size_t n, double bound);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// RSI after the seed, for i in [start, n): the change from x[i - 1], Wilder
// averages in place, output (g * 100) / (g + l) or 50 when flat.
// The exact loop with the FMA instruction: fma(avg, pm1, change) * inv.
void rsi_wilder_fma_avx2(const double* x, std::size_t start, std::size_t n, double pm1, double inv,
                         double* prev, double* avg_gain, double* avg_loss, double* out);
// The blockwise form a = r * a + k * change, groups of eight as a parallel
// prefix (portable: two lanes, AVX2: four lanes; same arithmetic).
void rsi_blocks_portable(const double* x, std::size_t start, std::size_t n, double r, double k,
                         double* avg_gain, double* avg_loss, double* out);
void rsi_blocks_avx2(const double* x, std::size_t start, std::size_t n, double r, double k,
                     double* avg_gain, double* avg_loss, double* out);

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// Weighted moving average (n >= p >= 1): NaN at out[0 .. p-2], then
// out[p-1 .. n-1] = m * W with m = 1 / (p (p + 1) / 2). The output first holds
// the plain window sums; both passes re-sum from the input every 16 * p outputs.
void wma_portable(const double* x, std::size_t n, std::size_t p, double* out);
void wma_avx2(const double* x, std::size_t n, std::size_t p, double* out);
void wma_avx512(const double* x, std::size_t n, std::size_t p, double* out);
// The two passes of the 256-bit body without the NaN fill.
void wma_passes_avx2(const double* x, std::size_t n, std::size_t p, double* out);

}  // namespace brenzo::core::fast
