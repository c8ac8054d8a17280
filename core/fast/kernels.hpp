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

// T3 once its six exponential averages are seeded. For each x[i]: out[i] is
// NaN when x[i] is NaN/inf or a stage value is not finite (the stages before
// it keep their new values, the later ones are not fed); otherwise
// v[k] = fma(alpha, in, oma * v[k]) down the chain and
// out[i] = ((c[1] v5 + c[0] v6) + c[2] v4) + c[3] v3. Exact: the fused steps
// round once in every body, so all bodies agree bit for bit. v holds the six
// values (in/out); answers the number of values written, the last in *last.
std::size_t t3_chain_portable(const double* x, std::size_t n, double alpha, double oma, const double* c,
                              double* v, double* out, double* last);
std::size_t t3_chain_avx2(const double* x, std::size_t n, double alpha, double oma, const double* c,
                          double* v, double* out, double* last);

// Sliding sums in a fixed order, one per output t in [0, count):
// sums[t] = ((-0.0 + d[t + 1]) + d[t + 2]) + ... + d[t + m], each sum added in
// index order (vectorised across outputs, never within a sum), so every body
// gives exactly the scalar result. d holds count + m values.
void ordered_window_sums_portable(const double* d, std::size_t m, std::size_t count, double* sums);
void ordered_window_sums_avx2(const double* d, std::size_t m, std::size_t count, double* sums);

}  // namespace brenzo::core::fast
